#!/usr/bin/python3
"""A real SMTP server with TLS and login on 127.0.0.1 for the tests: Debian's aiosmtpd.

Usage: tls_server.py FOLDER CERTS MODE CERT [MECHANISMS [MASK [REFUSAL]]]
MODE is "starttls" (offers STARTTLS and requires it), "tls" (TLS at once, RFC 8314) or
"plain" (neither, no STARTTLS offered). CERT is the base name of a certificate and key in CERTS,
the folder of make_certificates.py. MECHANISMS (default "PLAIN,LOGIN") are
the logins offered. The one user name and password accepted are read from the first two lines
of standard input; with MASK (a number from 1 to 255) each byte of the password line is the
password's byte XOR MASK, so that the test that wrote it never held the password itself (0 for
none). REFUSAL, in hexadecimal, is the reply line (without its CR LF) to a refused login, sent as
these bytes; else aiosmtpd's own. Prints the port on the first line of its output, then serves until ended.
Each message is stored as smtp_server.py stores it (FOLDER/message-N.eml, exactly the bytes of
its data after the end of data has been taken off and the transparency periods removed, with
FOLDER/message-N.envelope and FOLDER/message-N.json beside it); FOLDER/logins lists each login tried, "user ok" or
"user refused", with the mechanism.
"""

import asyncio
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

# Messages are kept as the plain test server keeps them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mailsupport"))
from smtp_server import Store  # noqa: E402


class Authenticator:
    def __init__(self, folder, user, password, refusal):
        self.log = os.path.join(folder, "logins")
        self.user = user
        self.password = password
        self.refusal = refusal

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == self.user
              and auth_data.password == self.password)
        login = auth_data.login.decode("utf-8", "replace") if ok or auth_data else "?"
        with open(self.log, "a", encoding="utf-8") as f:
            f.write("%s %s %s\n" % (mechanism, login, "ok" if ok else "refused"))
        # aiosmtpd sends a message given as bytes as it stands.
        message = self.refusal if self.refusal and not ok else None
        return AuthResult(success=ok, handled=False, message=message, auth_data=auth_data)


# aiosmtpd warns of its own use of a deprecated attribute at each login.
warnings.filterwarnings("ignore", message="Session.login_data")


async def main(folder, certs, mode, cert, mechanisms, mask, refusal):
    user = sys.stdin.buffer.readline().rstrip(b"\n")
    password = bytes(b ^ mask for b in sys.stdin.buffer.readline().rstrip(b"\n"))
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(os.path.join(certs, cert + ".pem"), os.path.join(certs, cert + ".key"))
    exclude = [m for m in ("PLAIN", "LOGIN") if m not in mechanisms]
    store = Store(folder)
    authenticator = Authenticator(folder, user, password, refusal)

    def factory():
        return SMTP(store, hostname="localhost",
                    tls_context=context if mode == "starttls" else None,
                    require_starttls=mode == "starttls",
                    auth_require_tls=mode != "tls",
                    authenticator=authenticator,
                    auth_exclude_mechanism=exclude)

    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, "127.0.0.1", 0,
                                      ssl=context if mode == "tls" else None)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    mechanisms = sys.argv[5].split(",") if len(sys.argv) > 5 else ["PLAIN", "LOGIN"]
    mask = int(sys.argv[6]) if len(sys.argv) > 6 else 0
    refusal = bytes.fromhex(sys.argv[7]) if len(sys.argv) > 7 else b""
    asyncio.run(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], mechanisms, mask,
                     refusal))
