#!/usr/bin/env python3
"""Finishes a built site folder for serving: writes the loading bar's table of sizes
into index.html, names the offline cache by the hash of the files' contents, and writes
a brotli and a gzip copy beside each file a host sends compressed (only where the copy
is older than the file, so a rebuild compresses only what changed).

    python3 web/finish_site.py SITE_FOLDER [SERVICE_WORKER_TEMPLATE]
"""
import gzip
import hashlib
import json
import os
import re
import subprocess
import sys

SENT_COMPRESSED = ['index.html', 'index.js', 'index.wasm', 'index.data', 'manifest.webmanifest',
                   'service-worker.js']
BUILD_FILES = ['index.html', 'index.js', 'index.wasm', 'index.data', 'manifest.webmanifest']
TABLE = re.compile(r'var transfer = \{.*?\};')


def compressed_copies(path):
    """Writes PATH.br and PATH.gz unless they are newer than PATH; returns the brotli size."""
    for suffix, make in (('.br', lambda: subprocess.run(['brotli', '-q', '11', '-f', '-o', path + '.br', path],
                                                        check=True)),
                         ('.gz', lambda: write_gzip(path))):
        copy = path + suffix
        if not os.path.exists(copy) or os.path.getmtime(copy) < os.path.getmtime(path):
            make()
            os.utime(copy)  # newer than its file (brotli would give it the file's time, rounded down)
    return os.path.getsize(path + '.br')


def write_gzip(path):
    with open(path, 'rb') as source, open(path + '.gz', 'wb') as out:
        # mtime 0: the same file gives the same copy
        with gzip.GzipFile(filename='', mode='wb', fileobj=out, compresslevel=9, mtime=0) as packed:
            packed.write(source.read())


def write_if_changed(path, text):
    old = open(path, encoding='utf-8').read() if os.path.exists(path) else None
    if old != text:
        with open(path, 'w', encoding='utf-8') as out:
            out.write(text)


def main():
    site = sys.argv[1]
    template = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), 'service-worker.js')
    at = lambda name: os.path.join(site, name)

    table = {}
    for name in ['index.wasm', 'index.data', 'index.js']:
        table[name] = {'bytes': os.path.getsize(at(name)), 'wire': compressed_copies(at(name))}
    page = open(at('index.html'), encoding='utf-8').read()
    if not TABLE.search(page):
        sys.exit('finish_site: index.html has no "var transfer = {...};" line for the sizes')
    page = TABLE.sub(lambda _: 'var transfer = ' + json.dumps(table, sort_keys=True) + ';', page, count=1)
    write_if_changed(at('index.html'), page)

    digest = hashlib.sha256()
    for name in BUILD_FILES:
        with open(at(name), 'rb') as part:
            digest.update(part.read())
    build = digest.hexdigest()[:16]
    worker = open(template, encoding='utf-8').read().replace('@BUILD@', build)
    write_if_changed(at('service-worker.js'), worker)

    for name in SENT_COMPRESSED:
        table.setdefault(name, {'bytes': os.path.getsize(at(name)), 'wire': compressed_copies(at(name))})
    for name in SENT_COMPRESSED:
        print('%-21s %9d bytes, brotli %9d, gzip %9d' % (name, os.path.getsize(at(name)),
                                                        os.path.getsize(at(name + '.br')),
                                                        os.path.getsize(at(name + '.gz'))))
    print('build ' + build)


if __name__ == '__main__':
    main()
