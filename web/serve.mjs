// serve.mjs: a small static file server for the page, on 127.0.0.1 only.
//
//   node web/serve.mjs DIR [PORT]     (PORT 0 or missing: any free port)
//
// Prints "serving DIR at http://127.0.0.1:PORT/" once it listens. Serves files under DIR
// and nothing outside it (".." and encoded separators are refused), with the types a page
// needs (application/wasm for streaming compilation), no caching by the browser (the
// service worker keeps the offline copy), and gzip when the browser asks for it.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.webmanifest', '.svg', '.txt']);

// `onSent(pathname, bytes)`, when given, hears of every response: its path and the bytes of
// its body as sent (compressed or not); the benchmark counts a visit's downloads with it.
export function startServer(root, port = 0, { onSent = null } = {}) {
  const base = path.resolve(root);
  const cache = new Map();   // path -> {mtime, body, gz}
  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        res.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
      }
      let pathname = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
      if (pathname.includes('\0') || pathname.includes('\\')) throw Object.assign(new Error('bad path'), { status: 400 });
      if (pathname.endsWith('/')) pathname += 'index.html';
      const file = path.resolve(base, '.' + pathname);
      if (file !== base && !file.startsWith(base + path.sep)) throw Object.assign(new Error('outside'), { status: 403 });
      const info = await stat(file);
      if (!info.isFile()) throw Object.assign(new Error('not a file'), { status: 404 });
      let entry = cache.get(file);
      if (!entry || entry.mtime !== info.mtimeMs) {
        const body = await readFile(file);
        entry = { mtime: info.mtimeMs, body, gz: null };
        cache.set(file, entry);
      }
      const ext = path.extname(file).toLowerCase();
      const headers = {
        'Content-Type': TYPES[ext] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'X-Content-Type-Options': 'nosniff',
      };
      let body = entry.body;
      if (COMPRESSIBLE.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        if (!entry.gz) entry.gz = gzipSync(entry.body, { level: 9 });
        body = entry.gz;
        headers['Content-Encoding'] = 'gzip';
        headers['Vary'] = 'Accept-Encoding';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      if (onSent && req.method === 'GET') onSent(pathname, body.length);
    } catch (e) {
      const status = e.status || (e.code === 'ENOENT' || e.code === 'ENOTDIR' ? 404 : 500);
      res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' }).end(status + '\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const url = `http://127.0.0.1:${server.address().port}/`;
      resolve({ server, url, close: () => new Promise((done) => { server.close(done); server.closeAllConnections(); }) });
    });
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, portText] = process.argv.slice(2);
  const port = portText === undefined ? 0 : Number(portText);
  if (!dir || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node web/serve.mjs DIR [PORT]');
    process.exit(2);
  }
  try {
    const info = await stat(dir);
    if (!info.isDirectory()) throw new Error('not a directory');
  } catch (e) {
    console.error(`serve: ${dir}: ${e.message}`);
    process.exit(2);
  }
  const { url } = await startServer(dir, port).catch((e) => {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  });
  console.log(`serving ${path.resolve(dir)} at ${url}`);
}
