#!/usr/bin/env python3
"""Serves a built site folder as a real host should: each file's precompressed copy
(.br, else .gz) when the browser accepts it, with Content-Encoding, the file's own
Content-Type, Vary: Accept-Encoding, and Cache-Control: no-cache (the names carry no
hash, so the browser asks each time and gets 304 Not Modified while nothing changed).

    python3 web/serve.py [--bind ADDRESS] [--port N] [--directory SITE]
Port 0 takes a free port; the first line printed gives the address.
"""
import argparse
import email.utils
import http.server
import os
import sys

TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
    '.json': 'application/json',
}


class SiteHandler(http.server.BaseHTTPRequestHandler):
    site = '.'

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.answer(send_body=False)

    def do_GET(self):
        self.answer(send_body=True)

    def answer(self, send_body):
        wanted = self.path.split('?', 1)[0].split('#', 1)[0]
        name = 'index.html' if wanted.endswith('/') else wanted.lstrip('/')
        path = os.path.realpath(os.path.join(self.site, name))
        if not path.startswith(os.path.realpath(self.site) + os.sep) or not os.path.isfile(path) or \
                path.endswith(('.br', '.gz')):
            self.send_error(404)
            return
        accepted = [part.split(';')[0].strip() for part in self.headers.get('Accept-Encoding', '').split(',')]
        sent, encoding = path, None
        for suffix, coding in (('.br', 'br'), ('.gz', 'gzip')):
            if coding in accepted and os.path.isfile(path + suffix) and \
                    os.path.getmtime(path + suffix) >= os.path.getmtime(path):
                sent, encoding = path + suffix, coding
                break
        modified = int(os.path.getmtime(path))
        since = self.headers.get('If-Modified-Since')
        if since:
            try:
                if modified <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(304)
                    self.send_header('Cache-Control', 'no-cache')
                    self.send_header('Vary', 'Accept-Encoding')
                    self.end_headers()
                    return
            except (TypeError, ValueError):
                pass
        with open(sent, 'rb') as body:
            data = body.read()
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(os.path.splitext(path)[1], 'application/octet-stream'))
        if encoding:
            self.send_header('Content-Encoding', encoding)
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(len(data)))
        self.send_header('Last-Modified', email.utils.formatdate(modified, usegmt=True))
        self.send_header('Cache-Control', 'no-cache')
        self.end_headers()
        if send_body:
            self.wfile.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--bind', default='127.0.0.1')
    parser.add_argument('--port', type=int, default=8080)
    parser.add_argument('--directory', default='build-web')
    options = parser.parse_args()
    SiteHandler.site = options.directory
    server = http.server.ThreadingHTTPServer((options.bind, options.port), SiteHandler)
    print('serving %s at http://%s:%d/ (Ctrl-C stops)' % (options.directory, options.bind, server.server_address[1]),
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        sys.exit(0)


if __name__ == '__main__':
    main()
