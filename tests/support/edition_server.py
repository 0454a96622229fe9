#!/usr/bin/env python3
"""A small HTTP server on loopback for the edition tests: serves the files of one folder with byte ranges
(Python's http.server answers every Range request with the whole file).

  edition_server.py ROOT [--rate BYTES_PER_SECOND] [--no-range] [--stall] [--bad-length N] [--log FILE]
                    [--port N]

Prints "port N" on its first line once it listens. --rate sends the body in small pieces no faster than the
rate, so a test can stop the server in the middle of a download; --no-range ignores Range headers (a server
that always sends the whole file); --stall takes connections and never answers; --bad-length N says N bytes
more in a pack's (*.tar.xz) Content-Length than it sends, as a faulty proxy might. --log appends one line per
request: "GET /name range=<Range header or ->". The server runs until it is ended by its pid.
"""
import argparse
import os
import re
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('root')
    parser.add_argument('--rate', type=int, default=0)
    parser.add_argument('--no-range', action='store_true')
    parser.add_argument('--stall', action='store_true')
    parser.add_argument('--bad-length', type=int, default=0)
    parser.add_argument('--log')
    parser.add_argument('--port', type=int, default=0)
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    log_lock = threading.Lock()

    def log(line):
        if args.log:
            with log_lock, open(args.log, 'a') as f:
                f.write(line + '\n')

    if args.stall:
        listener = socket.create_server(('127.0.0.1', args.port))
        print('port %d' % listener.getsockname()[1], flush=True)
        held = []
        while True:
            conn, _ = listener.accept()
            held.append(conn)  # never read, never answered, never closed
            log('STALL')

    class Handler(BaseHTTPRequestHandler):
        protocol_version = 'HTTP/1.1'

        def log_message(self, *a):
            pass

        def send_body(self, f, length):
            piece = 4096 if args.rate else 65536
            while length > 0:
                data = f.read(min(piece, length))
                if not data:
                    break
                self.wfile.write(data)
                self.wfile.flush()
                length -= len(data)
                if args.rate:
                    time.sleep(len(data) / args.rate)

        def do_GET(self):
            rng = self.headers.get('Range')
            log('GET %s range=%s' % (self.path, rng or '-'))
            name = self.path.lstrip('/')
            path = os.path.realpath(os.path.join(root, name))
            if not path.startswith(root + os.sep) or not os.path.isfile(path):
                self.send_response(404)
                self.send_header('Content-Length', '0')
                self.end_headers()
                return
            size = os.path.getsize(path)
            start = 0
            m = re.fullmatch(r'bytes=(\d+)-', rng or '') if not args.no_range else None
            if m:
                start = int(m.group(1))
                if start >= size:
                    self.send_response(416)
                    self.send_header('Content-Range', 'bytes */%d' % size)
                    self.send_header('Content-Length', '0')
                    self.end_headers()
                    return
                self.send_response(206)
                self.send_header('Content-Range', 'bytes %d-%d/%d' % (start, size - 1, size))
            else:
                self.send_response(200)
            lie = args.bad_length if name.endswith('.tar.xz') else 0
            self.send_header('Content-Length', str(size - start + lie))
            self.send_header('Content-Type', 'application/octet-stream')
            self.end_headers()
            with open(path, 'rb') as f:
                f.seek(start)
                try:
                    self.send_body(f, size - start)
                except (BrokenPipeError, ConnectionResetError):
                    pass

    server = ThreadingHTTPServer(('127.0.0.1', args.port), Handler)
    server.daemon_threads = True
    print('port %d' % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    sys.exit(main())
