#!/usr/bin/env python3
"""Loopback HTTPS server for the online-service tests (python3 standard library).

Command line (stable; tests of several folders rely on it):

  https_server.py --cert FILE --key FILE --root DIR
                  [--post-log FILE] [--request-log FILE]
                  [--host 127.0.0.1] [--port 0]
                  [--drip-delay-ms 200] [--lifetime 600]

  --cert/--key  PEM server certificate chain and private key (make them with
                test_ca.sh).
  --root        folder whose files GET serves ("/a/b.txt" -> ROOT/a/b.txt).
  --post-log    every POST body is appended to this file, one body per line
                (a body's own line breaks are written as the two characters
                "\\n"), flushed before the answer is sent.
  --request-log every request's method and path ("GET /a/b.txt"), one a
                line, appended and flushed once its headers are read,
                before it is routed (so a stalled request is in it too).
  --port        0 (default) lets the system choose a free port.
  --lifetime    the server ends by itself after this many seconds, so a test
                that dies cannot leave it running for ever.

On start-up the first line written to standard output is the port number
alone, followed by a line break, written once the socket listens. The server
ends on SIGTERM or SIGINT.

Paths (GET, and the special ones for POST too):
  /<path>                     the file ROOT/<path> (percent-escapes decoded);
                              404 when missing; a path that leaves ROOT is
                              answered 403.
  /_status/<code>/<anything>  answers HTTP <code> with a small HTML body
                              ("error page <code>").
  /_stall/<anything>          reads the request and never answers (the
                              connection stays open until the client gives
                              up or the server ends).
  /_drip/<path>               the file ROOT/<path>, with the right
                              Content-Length, one byte every --drip-delay-ms
                              milliseconds (after the first 16 bytes, which
                              are sent at once).
  /_close/<n>/<path>          the file ROOT/<path> announced with its full
                              Content-Length, but the connection is closed
                              after <n> bytes of the body.
  /_empty/<anything>          200 with an empty body.
A POST to any other path records the body and answers 200 "OK".
"""

import argparse
import http.server
import os
import signal
import socketserver
import ssl
import sys

from server_lifetime import end_with_the_test
import threading
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VoltraneTestServer/1"

    def log_message(self, fmt, *args):  # keep the tests' output quiet
        pass

    def setup(self):
        self.request.do_handshake()
        super().setup()

    # -- helpers -----------------------------------------------------------
    def _send_body(self, code, body, content_type="application/octet-stream"):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
            self.wfile.flush()

    def _error_page(self, code):
        body = ("<html><body>error page %d</body></html>\n" % code).encode()
        self.close_connection = True
        self._send_body(code, body, "text/html")

    def _file_bytes(self, rel):
        root = os.path.realpath(self.server.root)
        rel = urllib.parse.unquote(rel)
        full = os.path.realpath(os.path.join(root, rel.lstrip("/")))
        if full != root and not full.startswith(root + os.sep):
            return None, 403
        if not os.path.isfile(full):
            return None, 404
        with open(full, "rb") as f:
            return f.read(), 200

    def _stall(self):
        # Hold the connection open without answering until the server stops.
        self.server.stop_event.wait()
        self.close_connection = True

    def _route(self):
        path = self.path.split("?", 1)[0]
        parts = path.lstrip("/").split("/")
        head = parts[0] if parts else ""
        if head == "_status" and len(parts) >= 2 and parts[1].isdigit():
            self._error_page(int(parts[1]))
            return True
        if head == "_stall":
            self._stall()
            return True
        if head == "_empty":
            self._send_body(200, b"")
            return True
        if head == "_drip":
            data, code = self._file_bytes("/".join(parts[1:]))
            if data is None:
                self._error_page(code)
                return True
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[:16])
            self.wfile.flush()
            delay = self.server.drip_delay_ms / 1000.0
            for i in range(16, len(data)):
                if self.server.stop_event.wait(delay):
                    break
                self.wfile.write(data[i:i + 1])
                self.wfile.flush()
            self.close_connection = True
            return True
        if head == "_close" and len(parts) >= 3 and parts[1].isdigit():
            data, code = self._file_bytes("/".join(parts[2:]))
            if data is None:
                self._error_page(code)
                return True
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[:int(parts[1])])
            self.wfile.flush()
            self.close_connection = True
            return True
        return False

    def _log_request(self):
        if not self.server.request_log:
            return
        line = ("%s %s\n" % (self.command, self.path)).encode("utf-8", "replace")
        with self.server.log_lock:
            with open(self.server.request_log, "ab") as f:
                f.write(line)
                f.flush()

    # -- methods -----------------------------------------------------------
    def do_GET(self):
        try:
            self._log_request()
            if self._route():
                return
            data, code = self._file_bytes(self.path.split("?", 1)[0])
            if data is None:
                self._error_page(code)
            else:
                self._send_body(200, data)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True

    do_HEAD = do_GET

    def do_POST(self):
        try:
            self._log_request()
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length > 0 else b""
            if self.server.post_log:
                line = body.replace(b"\\", b"\\\\").replace(b"\n", b"\\n")
                with self.server.log_lock:
                    with open(self.server.post_log, "ab") as f:
                        f.write(line + b"\n")
                        f.flush()
            if self._route():
                return
            self._send_body(200, b"OK", "text/plain")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, addr, context, args):
        self.context = context
        self.root = args.root
        self.post_log = args.post_log
        self.request_log = args.request_log
        self.drip_delay_ms = args.drip_delay_ms
        self.log_lock = threading.Lock()
        self.stop_event = threading.Event()
        super().__init__(addr, Handler)

    def get_request(self):
        sock, addr = self.socket.accept()
        # The handshake runs in the handler thread (Handler.setup), so a
        # client that never finishes it cannot block the accept loop.
        return self.context.wrap_socket(sock, server_side=True,
                                        do_handshake_on_connect=False), addr

    def handle_error(self, request, client_address):
        pass  # failed handshakes are what the negative tests provoke


def main():
    end_with_the_test()
    p = argparse.ArgumentParser(description="loopback HTTPS test server")
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--post-log", default="")
    p.add_argument("--request-log", default="")
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--drip-delay-ms", type=int, default=200)
    p.add_argument("--lifetime", type=float, default=600.0)
    args = p.parse_args()

    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    server = Server((args.host, args.port), ctx, args)

    def stop(*_):
        server.stop_event.set()
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    timer = threading.Timer(args.lifetime, stop)
    timer.daemon = True
    timer.start()

    sys.stdout.write("%d\n" % server.server_address[1])
    sys.stdout.flush()
    server.serve_forever(poll_interval=0.1)
    server.server_close()


if __name__ == "__main__":
    main()
