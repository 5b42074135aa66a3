#!/usr/bin/python3
"""HTTP server for the transfer tests, on 127.0.0.1 with a port the kernel chooses.

Prints "PORT <n>" once it listens and ends when its standard input closes.

  GET  /norange/<n>      200 with the n pattern bytes, whatever Range asks for
  GET  /stall/<n>        announces 1000000 bytes, sends n of them, then sends nothing
  GET  /headers          the request's headers, one "header <name>: <value>" line each
  GET  /redirect         302 to /headers
  GET  /status/<code>[?size=n]  that status with a short body (or n pattern bytes)
  POST /form[?pieces=k]  a multipart form: "header ..." lines, then one line per part
                         "part name=<n> filename=<f> type=<t> size=<s> md5=<m> text=<t>",
                         the answer written in k pieces a little apart
Standard library only.
"""
import hashlib
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit


def pattern(n):
    return bytes((i * 131 + 17) % 251 for i in range(n))


def parse_disposition(value):
    params = {}
    for item in value.split(";")[1:]:
        if "=" in item:
            key, _, val = item.strip().partition("=")
            params[key.lower()] = val.strip().strip('"')
    return params


def parse_multipart(body, content_type):
    boundary = None
    for item in content_type.split(";")[1:]:
        key, _, val = item.strip().partition("=")
        if key.lower() == "boundary":
            boundary = val.strip('"')
    if not boundary:
        return None
    delimiter = b"--" + boundary.encode()
    parts = []
    for chunk in body.split(delimiter)[1:]:
        if chunk.startswith(b"--"):
            break
        chunk = chunk[2:] if chunk.startswith(b"\r\n") else chunk
        head, _, content = chunk.partition(b"\r\n\r\n")
        if content.endswith(b"\r\n"):
            content = content[:-2]
        headers = {}
        for line in head.decode("latin-1").split("\r\n"):
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        disposition = parse_disposition(headers.get("content-disposition", ""))
        parts.append((disposition.get("name", ""), disposition.get("filename", "-"),
                      headers.get("content-type", "-"), content))
    return parts


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="text/plain"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def header_lines(self):
        return "".join("header %s: %s\n" % (k.lower(), v) for k, v in self.headers.items())

    def do_GET(self):
        path = urlsplit(self.path).path
        if path.startswith("/norange/"):
            self.send_body(200, pattern(int(path.split("/")[2])), "application/octet-stream")
        elif path.startswith("/stall/"):
            self.send_response(200)
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            self.wfile.write(pattern(int(path.split("/")[2])))
            self.wfile.flush()
            # Nothing more; the client gives up (or the server ends with the test).
            time.sleep(60)
        elif path == "/headers":
            self.send_body(200, ("method GET\n" + self.header_lines()).encode())
        elif path == "/redirect":
            self.send_response(302)
            self.send_header("Location", "/headers")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path.startswith("/status/"):
            code = int(path.split("/")[2])
            size = parse_qs(urlsplit(self.path).query).get("size")
            body = pattern(int(size[0])) if size else ("status %d\n" % code).encode()
            self.send_body(code, body)
        else:
            self.send_body(404, b"no such path\n")

    def do_POST(self):
        url = urlsplit(self.path)
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        if url.path != "/form":
            self.send_body(404, b"no such path\n")
            return
        parts = parse_multipart(body, self.headers.get("Content-Type", ""))
        lines = ["method POST\n", self.header_lines()]
        for name, filename, ctype, content in parts or []:
            text = content.decode("latin-1") if filename == "-" and len(content) < 64 else "-"
            lines.append("part name=%s filename=%s type=%s size=%d md5=%s text=%s\n" % (
                name, filename, ctype, len(content), hashlib.md5(content).hexdigest(), text))
        answer = "".join(lines).encode()
        pieces = int(parse_qs(url.query).get("pieces", ["1"])[0])
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.end_headers()
        step = max(1, (len(answer) + pieces - 1) // pieces)
        for i in range(0, len(answer), step):
            self.wfile.write(answer[i:i + step])
            self.wfile.flush()
            if i + step < len(answer):
                time.sleep(0.05)


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that give up early (cancel, size limits) are part of the tests.
        pass


def main():
    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
