#!/usr/bin/python3
"""An HTTPS server on a free loopback port for the import tests, with a certificate signed by the
tests' own authority (tests/mailtls/make_certificates.py).

Usage: https_server.py CERT_FOLDER PAGE_FOLDER
Prints the port on the first line of standard output once it listens, then serves until killed:
  /pages/NAME    the file NAME of PAGE_FOLDER
  /redirect/NAME a redirect to /pages/NAME
  /chain/N       a redirect to /chain/N-1, and /chain/1 to /pages/soup.html: N redirects in all,
                 each to an address of its own
  /loop          a redirect to itself, for ever
  /tohttp        a redirect to a plain-HTTP address
  /trickle       a page that comes a byte every half second
  /silent        nothing at all, the connection held open
  /big           100 MB, as fast as it goes
"""

import http.server
import os
import ssl
import sys
import threading
import time

certs, pages = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def redirect(self, to):
        self.send_response(302)
        self.send_header("Location", to)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        path = self.path
        if path.startswith("/pages/"):
            name = os.path.basename(path[len("/pages/"):])
            try:
                with open(os.path.join(pages, name), "rb") as f:
                    body = f.read()
            except OSError:
                self.send_error(404)
                return
            kind = "application/ld+json" if name.endswith(".json") else "text/html; charset=utf-8"
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif path.startswith("/redirect/"):
            self.redirect("/pages/" + path[len("/redirect/"):])
        elif path.startswith("/chain/"):
            n = int(path[len("/chain/"):])
            self.redirect("/chain/%d" % (n - 1) if n > 1 else "/pages/soup.html")
        elif path == "/loop":
            self.redirect("/loop")
        elif path == "/tohttp":
            self.redirect("http://127.0.0.1:%d/pages/x.html" % self.server.server_port)
        elif path == "/trickle":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                for _ in range(100000):
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(0.5)
            except OSError:
                pass
        elif path == "/silent":
            time.sleep(3600)
        elif path == "/big":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(100 * 1024 * 1024))
            self.end_headers()
            chunk = b"<p>" + b"x" * 65533
            try:
                for _ in range(100 * 16):
                    self.wfile.write(chunk)
            except OSError:
                pass
        else:
            self.send_error(404)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(certs, "good.pem"), os.path.join(certs, "good.key"))
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_port, flush=True)
server.serve_forever()
