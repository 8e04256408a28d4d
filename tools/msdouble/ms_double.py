#!/usr/bin/env python3
"""A master server for tests, on 127.0.0.1 only.

ms_double.py FOLDER prints "port N" once it listens and answers the listing
paths of the game's master server:
  POST /games/Quelvarine/4/servers/register  port=P&contact=C: a new token line
  POST /servers/TOKEN/update                 title=T
  POST /servers/TOKEN/unlist
  GET  /games/Quelvarine/4/servers           "ADDRESS PORT TITLE" lines
  GET  /servers                              the same, URL-escaped
  GET  /games/Quelvarine/version             FOLDER/version or "4 2.3"
  GET  /rules                                FOLDER/rules or a two-line text
Files in FOLDER change the answers while it runs: "status" ("CODE BODY")
answers every request with that code and body, "delay" (seconds) waits
before each answer, "list" replaces the server list's body. Each request is
logged to FOLDER/requests.log as "METHOD PATH BODY". It stops by itself
after 120 seconds, stretched by YRVO_TEST_TIME_SCALE as the tests' waits are.
"""
import http.server
import os
import sys
import threading
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def file(self, name):
        path = os.path.join(self.server.folder, name)
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def send(self, code, data):
        self.send_response(code)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def listing(self):
        with self.server.lock:
            lines = ["%s %d %s" % (s["address"], s["port"], s["title"]) for s in self.server.listed.values()]
        return ("\n".join(lines) + "\n" if lines else "").encode()

    def answer(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("latin-1") if length else ""
        with self.server.lock, open(os.path.join(self.server.folder, "requests.log"), "a") as log:
            log.write("%s %s %s\n" % (method, self.path, body))
        delay = self.file("delay")
        if delay:
            time.sleep(float(delay))
        status = self.file("status")
        if status:
            code, _, text = status.partition(b" ")
            return self.send(int(code), text)
        path = urllib.parse.urlsplit(self.path).path
        parts = path.strip("/").split("/")
        form = urllib.parse.parse_qs(body)
        if method == "POST" and path == "/games/Quelvarine/4/servers/register":
            with self.server.lock:
                self.server.count += 1
                token = "tok%d" % self.server.count
                self.server.listed[token] = {"address": self.client_address[0],
                                             "port": int(form.get("port", ["0"])[0]), "title": "untitled"}
            return self.send(200, (token + "\n").encode())
        if method == "POST" and len(parts) == 3 and parts[0] == "servers":
            with self.server.lock:
                entry = self.server.listed.get(parts[1])
                if entry and parts[2] == "update":
                    entry["title"] = form.get("title", [""])[0]
                elif entry and parts[2] == "unlist":
                    del self.server.listed[parts[1]]
                else:
                    entry = None
            return self.send(200, b"ok\n") if entry else self.send(404, b"no such listing\n")
        if path == "/games/Quelvarine/4/servers":
            return self.send(200, self.file("list") or self.listing())
        if path == "/servers":
            return self.send(200, urllib.parse.quote(self.listing().decode(), safe="\n ").encode())
        if path == "/games/Quelvarine/version":
            return self.send(200, self.file("version") or b"4 2.3\n")
        if path == "/rules":
            return self.send(200, self.file("rules") or b"Be kind to every racer.\nNo cheating.\n\nThe rest.\n")
        return self.send(404, b"not found\n")

    def do_GET(self):
        self.answer("GET")

    def do_POST(self):
        self.answer("POST")


def time_scale():
    try:
        return max(1.0, float(os.environ.get("YRVO_TEST_TIME_SCALE", "1")))
    except ValueError:
        return 1.0


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.folder = sys.argv[1]
    server.lock = threading.Lock()
    server.listed = {}
    server.count = 0
    threading.Timer(120 * time_scale(), server.shutdown).start()
    print("port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
