#!/usr/bin/env python3
"""A web mirror for download tests, on 127.0.0.1 only.

http_double.py FOLDER [USER:PASSWORD] serves the files of FOLDER and prints
"port N" once it listens. Paths:
  /files/NAME     the file
  /corrupt/NAME   the file with its first byte changed
  /big/NAME       the file and 100 bytes more
  /redirect/NAME  a redirect to /files/NAME
  /loop/NAME      a redirect to itself
  /auth/NAME      the file, for the credentials given only (basic auth)
Anything else is a 404. Each request is logged to FOLDER/requests.log as
"PATH auth" or "PATH none". The server stops by itself after 120 seconds.
"""
import base64
import http.server
import os
import sys
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def body(self, name):
        path = os.path.join(self.server.folder, name)
        if "/" in name or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def send(self, code, data=b"", headers=()):
        self.send_response(code)
        for key, value in headers:
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        auth = self.headers.get("Authorization")
        with open(os.path.join(self.server.folder, "requests.log"), "a") as log:
            log.write("%s %s\n" % (self.path, "auth" if auth else "none"))
        parts = self.path.split("/", 2)
        if len(parts) != 3:
            return self.send(404)
        kind, name = parts[1], parts[2]
        data = self.body(name)
        if kind == "redirect":
            return self.send(302, headers=[("Location", "/files/" + name)])
        if kind == "loop":
            return self.send(302, headers=[("Location", self.path)])
        if data is None:
            return self.send(404)
        if kind == "files":
            return self.send(200, data)
        if kind == "corrupt":
            return self.send(200, bytes([data[0] ^ 0xFF]) + data[1:] if data else b"x")
        if kind == "big":
            return self.send(200, data + b"\0" * 100)
        if kind == "auth":
            wanted = "Basic " + base64.b64encode(self.server.login.encode()).decode()
            if auth != wanted:
                return self.send(401, headers=[("WWW-Authenticate", 'Basic realm="mirror"')])
            return self.send(200, data)
        return self.send(404)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.folder = sys.argv[1]
    server.login = sys.argv[2] if len(sys.argv) > 2 else "user:secret"
    threading.Timer(120, server.shutdown).start()
    print("port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
