#!/usr/bin/env python3
"""Serves the web app's site (build/web) over HTTP, for a browser on this machine or, with
--host, on a phone in the same network; prints the address to open."""
import argparse
import functools
import http.server
import os
import socket
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        # Always asked again, so that a new build is seen; the service worker keeps the app
        # for offline starts.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.server.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dir", default="build/web", help="the site to serve (default: build/web)")
    parser.add_argument("--host", default="127.0.0.1",
                        help="the address to listen on (default: 127.0.0.1, this machine only)")
    parser.add_argument("--port", type=int, default=8080,
                        help="the port (default 8080, or a free one when 8080 is taken; 0: any free one)")
    parser.add_argument("--quiet", action="store_true", help="log no requests")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"serve: {args.dir} holds no site (index.html); build it with: cmake --build --preset web")
    handler = functools.partial(Handler, directory=args.dir)
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    except OSError as error:
        if args.port != 8080:
            sys.exit(f"serve: cannot listen on {args.host}:{args.port}: {error.strerror}")
        server = http.server.ThreadingHTTPServer((args.host, 0), handler)
    server.quiet = args.quiet
    host, port = server.server_address[:2]
    shown = "localhost" if host in ("127.0.0.1", "::1") else (socket.gethostname() if host == "0.0.0.0" else host)
    print(f"Serving {args.dir} at http://{shown}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
