#!/usr/bin/env python3
"""Serves the web edition's site (build-web/site) on 127.0.0.1, as a static
host set up for it would: the files with hashed names cached for good,
index.html and keys.html revalidated on every visit, and the compressed copy
beside a file (.br, .gz) sent to a browser that accepts it.

    web/serve.py SITE PORT
"""
import http.server
import os
import re
import sys
from functools import partial

# name.0123456789ab.ext: the site's files whose content never changes.
HASHED = re.compile(r"\.[0-9a-f]{12}\.[a-z0-9]+$")
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The codings an Accept-Encoding header allows (q=0 refuses one)."""
    accepted = set()
    for part in (header or "").split(","):
        coding, _, parameters = part.strip().partition(";")
        quality = parameters.strip()
        if quality.startswith("q="):
            try:
                if float(quality[2:]) <= 0:
                    continue
            except ValueError:
                continue
        if coding:
            accepted.add(coding.strip().lower())
    return accepted


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    coding = None
    original = None
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".html": "text/html; charset=utf-8",
        ".js": "text/javascript; charset=utf-8",
        ".css": "text/css; charset=utf-8",
        ".txt": "text/plain; charset=utf-8",
        ".wasm": "application/wasm",
        ".woff2": "font/woff2",
    }

    def send_head(self):
        self.coding = None
        self.original = None
        path = super().translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?")[0].endswith("/"):
            path = os.path.join(path, "index.html")
        if os.path.isfile(path):
            self.original = path
            accepted = accepted_encodings(self.headers.get("Accept-Encoding"))
            for coding, suffix in ENCODINGS:
                if coding in accepted and os.path.isfile(path + suffix):
                    self.coding = coding
                    break
        return super().send_head()

    def translate_path(self, path):
        if self.original is None:
            return super().translate_path(path)
        suffix = dict(ENCODINGS).get(self.coding, "")
        return self.original + suffix

    def guess_type(self, path):
        return super().guess_type(self.original or path)

    def end_headers(self):
        if self.original is not None:
            name = os.path.basename(self.original)
            immutable = HASHED.search(name)
            self.send_header(
                "Cache-Control",
                "public, max-age=31536000, immutable" if immutable else "no-cache",
            )
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("X-Content-Type-Options", "nosniff")
            if self.coding:
                self.send_header("Content-Encoding", self.coding)
        super().end_headers()


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: serve.py SITE PORT")
    site, port = sys.argv[1], int(sys.argv[2])
    handler = partial(SiteHandler, directory=site)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
