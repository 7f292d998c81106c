#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the tests: files from a folder and a few misbehaving answers.

Prints "PORT <n>" on its first line and "TLSPORT <n>" on its second (0 when no self-signed
certificate could be made with openssl), then serves until killed; the TLS port serves the same
answers behind a certificate no system trusts. Every request path is appended to
<root>/requests.log (one line each) so that a test can tell what was fetched.

  /files/NAME            the file NAME under the root (404 when missing), read at request time; the type by
                         its extension, or the query's type=T
  /slow/MS/NAME          the same after a pause of MS milliseconds
  /drip/MS/files/NAME    the file NAME (20 bytes of "x" when missing) with its whole length announced,
                         one byte every MS milliseconds
  /cut/N/files/NAME      the file NAME with its whole length announced, then only its first N bytes
  /status/CODE           that status with a short body
  /redirect/N            N redirects, then 200 "done"
  /redirect-to?url=U     one redirect to U
  /truncate              Content-Length 1000, 10 bytes sent, then the connection closes
  /chunked-truncate      a chunked body whose last chunk never comes
  /stall                 Content-Length 100, 10 bytes sent, then nothing for 30 s
  /big/N                 N bytes, chunked (no length given)
  /bigcl/N               N bytes with a Content-Length
  /type                  an HTML body with the type "text/html; charset=Shift_JIS"
"""
import http.server
import os
import socketserver
import subprocess
import sys
import threading
import time
import urllib.parse

try:
    import ssl  # an interpreter whose ssl module does not load still serves plain HTTP
except ImportError:
    ssl = None

ROOT = "."


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, code, body, ctype="application/octet-stream", extra=()):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with open(os.path.join(ROOT, "requests.log"), "a", encoding="utf-8") as log:
            log.write(urllib.parse.unquote(self.path) + "\n")
        url = urllib.parse.urlsplit(self.path)
        parts = url.path.split("/", 2)[1:]
        kind = parts[0] if parts else ""
        arg = urllib.parse.unquote(parts[1]) if len(parts) > 1 else ""
        if kind == "slow":
            ms, _, arg = arg.partition("/")
            time.sleep(int(ms) / 1000)
            kind = "files"
        if kind in ("drip", "cut"):
            n, _, name = arg.partition("/")
            if name.startswith("files/"):
                name = name[len("files/"):]
            path = os.path.normpath(os.path.join(ROOT, name))
            data = b"x" * 20
            if path.startswith(os.path.abspath(ROOT)) and os.path.isfile(path):
                with open(path, "rb") as f:
                    data = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/zip")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            try:
                if kind == "cut":
                    self.wfile.write(data[: int(n)])
                else:
                    for i in range(len(data)):
                        self.wfile.write(data[i : i + 1])
                        self.wfile.flush()
                        time.sleep(int(n) / 1000)
            except OSError:
                pass
            self.close_connection = True
            return
        if kind == "files":
            path = os.path.normpath(os.path.join(ROOT, arg))
            if not path.startswith(os.path.abspath(ROOT)) or not os.path.isfile(path):
                return self.send_body(404, b"not found", "text/plain")
            with open(path, "rb") as f:
                data = f.read()
            types = {".zip": "application/zip", ".html": "text/html", ".css": "text/css", ".png": "image/png"}
            ctype = types.get(os.path.splitext(path)[1], "application/octet-stream")
            ctype = urllib.parse.parse_qs(url.query).get("type", [ctype])[0]
            return self.send_body(200, data, ctype)
        if kind == "status":
            return self.send_body(int(arg), b"status body", "text/plain")
        if kind == "redirect":
            n = int(arg)
            if n <= 0:
                return self.send_body(200, b"done", "text/plain")
            return self.send_body(302, b"", "text/plain", [("Location", "/redirect/%d" % (n - 1))])
        if kind == "redirect-to":
            target = urllib.parse.parse_qs(url.query)["url"][0]
            return self.send_body(302, b"", "text/plain", [("Location", target)])
        if kind == "truncate":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
            return
        if kind == "chunked-truncate":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"a\r\n0123456789\r\n")
            self.wfile.flush()
            self.close_connection = True
            return
        if kind == "stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            time.sleep(30)
            self.close_connection = True
            return
        if kind in ("big", "bigcl"):
            n = int(arg)
            self.send_response(200)
            if kind == "big":
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(n))
            self.end_headers()
            block = b"x" * 65536
            left = n
            while left > 0:
                piece = block[: min(left, len(block))]
                left -= len(piece)
                if kind == "big":
                    self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
                else:
                    self.wfile.write(piece)
            if kind == "big":
                self.wfile.write(b"0\r\n\r\n")
            return
        if kind == "type":
            return self.send_body(200, b"<html><body>x</body></html>", "text/html; charset=Shift_JIS")
        return self.send_body(404, b"unknown", "text/plain")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # clients that hang up early are part of the tests


def start_tls():
    if ssl is None:
        return 0
    cert = os.path.join(ROOT, "cert.pem")
    key = os.path.join(ROOT, "key.pem")
    try:
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "2", "-subj", "/CN=127.0.0.1"], check=True, capture_output=True)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
    except (OSError, subprocess.CalledProcessError, ssl.SSLError):
        return 0
    tls = Server(("127.0.0.1", 0), Handler)
    tls.socket = context.wrap_socket(tls.socket, server_side=True)
    threading.Thread(target=tls.serve_forever, daemon=True).start()
    return tls.server_address[1]


def main():
    global ROOT
    ROOT = os.path.abspath(sys.argv[sys.argv.index("--root") + 1]) if "--root" in sys.argv else os.getcwd()
    server = Server(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    print("TLSPORT %d" % start_tls(), flush=True)
    try:
        server.serve_forever()
    except (KeyboardInterrupt, BrokenPipeError):
        pass


if __name__ == "__main__":
    main()
