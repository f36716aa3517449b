#!/bin/sh
# Makes throw-away certificates for the loopback HTTPS tests with the openssl
# command line tool. Usage (stable; tests of several folders rely on it):
#
#   test_ca.sh OUTDIR
#
# OUTDIR is created when missing and receives (all PEM, EC P-256 keys):
#   ca.crt, ca.key                 the test CA that the tests trust
#   server.crt, server.key         for "localhost" and 127.0.0.1, signed by ca
#   wronghost.crt, wronghost.key   for "wrong.invalid" only, signed by ca
#   other-ca.crt, other-ca.key     a second CA that nobody trusts
#   untrusted.crt, untrusted.key   for "localhost" and 127.0.0.1, signed by
#                                  other-ca
# Certificates are valid for 30 days from now. The script prints
# nothing on success and exits non-zero on any failure.
set -eu

out=${1:?usage: test_ca.sh OUTDIR}
mkdir -p "$out"
cd "$out"

key() { openssl ecparam -name prime256v1 -genkey -noout -out "$1" 2>/dev/null; }

make_ca() { # name subject
  key "$1.key"
  openssl req -x509 -new -key "$1.key" -sha256 -days 30 -subj "/CN=$2" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -out "$1.crt" 2>/dev/null
}

make_leaf() { # name ca subject-alt-names
  key "$1.key"
  openssl req -new -key "$1.key" -subj "/CN=$1" -out "$1.csr" 2>/dev/null
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' \
    "$3" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.crt" -CAkey "$2.key" \
    -CAcreateserial -days 30 -sha256 -extfile "$1.ext" -out "$1.crt" 2>/dev/null
  rm -f "$1.csr" "$1.ext"
}

make_ca ca "Voltrane Test CA"
make_ca other-ca "Untrusted Test CA"
make_leaf server ca "DNS:localhost,IP:127.0.0.1"
make_leaf wronghost ca "DNS:wrong.invalid"
make_leaf untrusted other-ca "DNS:localhost,IP:127.0.0.1"
rm -f ca.srl other-ca.srl
chmod 600 ./*.key
