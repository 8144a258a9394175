#!/usr/bin/env python3
"""Serves the web app's site (build/web) over HTTP, for a browser on this machine or, with
--host, on a phone in the same network; prints the address to open. With --watch FILE it also
serves that content file and the pictures beside it, and tells the page when they change.
Files are sent compressed where the build made a compressed copy (FILE.gz) and the browser
takes gzip, as a real host sends them; only files inside the site's folder are served, whatever
links the folder holds."""
import argparse
import functools
import http.server
import os
import posixpath
import socket
import sys
import threading
import time
import urllib.parse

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


# [SECTION] Live preview: the content file and its folder under /__content/, a poll of the files
# that the page has read from there once a second (Python's standard library has no inotify, and
# a server may poll: the app itself never does), and Server-Sent Events on /__watch.
CONTENT_PREFIX = "/__content/"
WATCH_PATH = "/__watch"
POLL_SECONDS = 1.0
KEEPALIVE_SECONDS = 15.0


class ContentWatch:
    """The content file and the files read beside it, with a number that grows on each change."""

    def __init__(self, content_file):
        self.file = os.path.realpath(content_file)
        self.folder = os.path.dirname(self.file)
        self.name = os.path.basename(self.file)
        self.changes = 0
        self.changed = threading.Condition()
        self.files = {self.file}
        self.stamps = {}
        self.stamps = self._stamps()

    def local_path(self, url_path):
        """The file below the content's folder that a path under /__content/ names, or None for
        one that would lead outside it (.., a link out of it, a hidden file)."""
        relative = posixpath.normpath(urllib.parse.unquote(url_path[len(CONTENT_PREFIX):]))
        steps = relative.split("/")
        if relative.startswith("/") or any(step in ("", "..") or step.startswith(".") for step in steps):
            return None
        path = os.path.realpath(os.path.join(self.folder, *steps))
        if os.path.commonpath([path, self.folder]) != self.folder:
            return None
        return path

    def read(self, path):
        with self.changed:
            self.files.add(path)

    def _stamps(self):
        stamps = {}
        with self.changed:
            files = sorted(self.files)
        for path in files:
            try:
                status = os.stat(path)
                stamps[path] = (status.st_mtime_ns, status.st_size, status.st_ino, status.st_mode)
            except OSError:
                stamps[path] = None
        return stamps

    def poll(self):
        while True:
            time.sleep(POLL_SECONDS)
            stamps = self._stamps()
            if stamps != {path: self.stamps.get(path, stamps[path]) for path in stamps}:
                with self.changed:
                    self.changes += 1
                    self.changed.notify_all()
            self.stamps = stamps


def takes_gzip(accept_encoding):
    """Whether an Accept-Encoding header takes gzip (and does not refuse it with q=0)."""
    for part in accept_encoding.split(","):
        coding, _, params = part.strip().partition(";")
        if coding.strip().lower() in ("gzip", "*"):
            q = params.strip().lower()
            return not (q.startswith("q=") and float(q[2:] or 0) == 0) if q else True
    return False


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    watch = None

    def translate_path(self, path):
        if self.watch is not None and urllib.parse.urlsplit(path).path.startswith(CONTENT_PREFIX):
            local = self.watch.local_path(urllib.parse.urlsplit(path).path)
            if local is None:
                return os.path.join(self.watch.folder, ".refused")
            self.watch.read(local)
            return local
        # The standard library maps the path into the folder but follows symbolic links out of
        # it: only a file whose real path is inside the site's real folder is served.
        translated = super().translate_path(path)
        root = os.path.realpath(self.directory)
        if os.path.commonpath([root, os.path.realpath(translated)]) != root:
            return ""  # no file: a 404
        return translated

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and urllib.parse.urlsplit(self.path).path.endswith("/"):
            path = os.path.join(path, "index.html")
        gz = path + ".gz"
        self.varies = os.path.isfile(path) and os.path.isfile(gz)
        # A compressed copy older than its file is stale: the file was changed after the build.
        if not (self.varies and takes_gzip(self.headers.get("Accept-Encoding", ""))
                and os.stat(gz).st_mtime_ns >= os.stat(path).st_mtime_ns):
            return super().send_head()
        f = open(gz, "rb")
        try:
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.send_header("Last-Modified", self.date_time_string(int(os.stat(path).st_mtime)))
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise

    def do_GET(self):
        self.varies = False
        path = urllib.parse.urlsplit(self.path).path
        if self.watch is not None and path == WATCH_PATH:
            self.send_events()
            return
        if self.watch is not None and path in ("/", "/index.html"):
            self.send_page()
            return
        super().do_GET()

    def send_page(self):
        """The page with a mark that says the server tells it of changes."""
        with open(os.path.join(self.directory, "index.html"), "rb") as page:
            body = page.read().replace(
                b"<head>", b'<head>\n<meta name="screens-watch" content="' + WATCH_PATH.encode() + b'">', 1)
        self.send_response(200)
        self.send_header("Content-Type", TYPES[".html"])
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_events(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.end_headers()
        watch = self.watch
        seen = watch.changes
        try:
            self.wfile.write(b": watching\n\n")
            self.wfile.flush()
            while True:
                with watch.changed:
                    watch.changed.wait_for(lambda: watch.changes != seen, timeout=KEEPALIVE_SECONDS)
                    now = watch.changes
                if now != seen:
                    seen = now
                    self.wfile.write(f"event: change\ndata: {now}\n\n".encode())
                else:
                    self.wfile.write(b": still watching\n\n")
                self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass

    def end_headers(self):
        # Where there is a compressed copy the answer depends on Accept-Encoding: caches must know.
        if getattr(self, "varies", False):
            self.send_header("Vary", "Accept-Encoding")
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
    parser.add_argument("--watch", metavar="FILE",
                        help="serve this content file and its pictures, and reload the page's content when they change")
    args = parser.parse_args()
    if args.watch is not None and not os.path.isfile(args.watch):
        sys.exit(f"serve: --watch: {args.watch} is no content file")
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"serve: {args.dir} holds no site (index.html); build it with: cmake --build --preset web")
    if args.watch is not None:
        Handler.watch = ContentWatch(args.watch)
        threading.Thread(target=Handler.watch.poll, daemon=True).start()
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
    if args.watch is not None:
        content = CONTENT_PREFIX + urllib.parse.quote(Handler.watch.name)
        print(f"Watching {args.watch}: open http://{shown}:{port}/?content={content}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
