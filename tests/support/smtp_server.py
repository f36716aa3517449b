#!/usr/bin/python3
"""Loopback SMTP server for the report-mail tests (Debian's python3-aiosmtpd).

Command line (stable; tests rely on it):

  smtp_server.py --out DIR [--cert FILE --key FILE] [--no-starttls]
                 [--user NAME --password TEXT] [--refuse ADDRESS]...
                 [--stall-after-data | --hold-data] [--host 127.0.0.1] [--port 0]
                 [--lifetime 600]

  --out          folder that receives one pair of files per accepted mail:
                 NNNN.envelope (lines "AUTH <login>", "MAIL FROM:<address>",
                 then one "RCPT TO:<address>" per recipient) and NNNN.eml
                 (the message exactly as received, after dot-unstuffing).
                 Both are complete before the server answers the data with
                 250 (each is written under a temporary name and renamed).
  --cert/--key   PEM certificate chain and key for STARTTLS (make them with
                 test_ca.sh). With them, STARTTLS is required before AUTH and
                 MAIL, and AUTH (LOGIN or PLAIN) is required before MAIL.
  --no-starttls  offer no STARTTLS at all (for the test that a client
                 refuses such a server); AUTH is then not offered either.
  --user/--password  the only account that AUTH accepts.
  --refuse       a recipient answered "550 5.1.1 Recipient refused";
                 may be given more than once. An empty address "<>" is
                 always refused the same way.
  --stall-after-data  store each mail as usual, then never answer its data
                 (the client waits until it gives up or the server ends).
  --hold-data    store each mail as usual, then answer its data only once a
                 file named "release" exists in the --out folder.
  --lifetime     the server ends by itself after this many seconds.

On start-up the first line written to standard output is the port number
alone, written once the socket listens. The server ends on SIGTERM/SIGINT.
"""

import argparse
import asyncio
import os
import signal
import ssl
import sys
import warnings

# aiosmtpd 1.4 warns about its own use of a deprecated session field.
warnings.filterwarnings("ignore", category=DeprecationWarning)

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

from server_lifetime import end_with_the_test


class Recorder:
    def __init__(self, out, refused, stall, hold=False):
        self.out = out
        self.refused = {r.strip("<>").lower() for r in refused}
        self.stall = stall  # an asyncio.Event to wait for after storing, or None
        self.hold = hold  # answer the data only once out/release exists
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        bare = address.strip("<>").lower()
        if not bare or bare in self.refused:
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        stem = os.path.join(self.out, "%04d" % self.count)
        lines = []
        login = getattr(session, "voltrane_login", None)
        if login is not None:
            lines.append("AUTH " + (login.decode("utf-8", "replace")
                                    if isinstance(login, bytes) else str(login)))
        lines.append("MAIL FROM:<%s>" % envelope.mail_from)
        lines.extend("RCPT TO:<%s>" % r for r in envelope.rcpt_tos)
        content = envelope.original_content or envelope.content or b""
        if isinstance(content, str):
            content = content.encode("utf-8")
        _write_atomic(stem + ".eml", content)
        _write_atomic(stem + ".envelope", ("\n".join(lines) + "\n").encode("utf-8"))
        if self.stall is not None:
            await self.stall.wait()
        while self.hold and not os.path.exists(os.path.join(self.out, "release")):
            await asyncio.sleep(0.02)
        return "250 OK message accepted"


def _write_atomic(path, data):
    tmp = path + ".part"
    with open(tmp, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)


def make_authenticator(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        ok = (user is not None and auth_data.login == user.encode("utf-8")
              and auth_data.password == (password or "").encode("utf-8"))
        if ok:
            # Kept so that the envelope file can show who logged in.
            session.voltrane_login = auth_data.login
        return AuthResult(success=ok, handled=False)
    return authenticate


def main():
    end_with_the_test()
    p = argparse.ArgumentParser(description="loopback SMTP test server")
    p.add_argument("--out", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--no-starttls", action="store_true")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--stall-after-data", action="store_true")
    p.add_argument("--hold-data", action="store_true")
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--lifetime", type=float, default=600.0)
    args = p.parse_args()
    os.makedirs(args.out, exist_ok=True)

    tls = None
    if not args.no_starttls:
        if not args.cert or not args.key:
            p.error("--cert and --key are needed unless --no-starttls is given")
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(args.cert, args.key)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    stop = asyncio.Event()
    recorder = Recorder(args.out, args.refuse, stop if args.stall_after_data else None, args.hold_data)
    authenticator = make_authenticator(args.user, args.password)

    def factory():
        if tls is None:
            return SMTP(recorder, hostname="localhost", data_size_limit=64 << 20,
                        auth_require_tls=True, authenticator=authenticator)
        return SMTP(recorder, hostname="localhost", data_size_limit=64 << 20,
                    tls_context=tls, require_starttls=True, auth_required=True,
                    auth_require_tls=True, authenticator=authenticator)

    server = loop.run_until_complete(loop.create_server(factory, args.host, args.port))
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    loop.call_later(args.lifetime, stop.set)

    sys.stdout.write("%d\n" % server.sockets[0].getsockname()[1])
    sys.stdout.flush()
    loop.run_until_complete(stop.wait())
    server.close()
    loop.run_until_complete(server.wait_closed())
    loop.close()


if __name__ == "__main__":
    main()
