#!/usr/bin/env node
// A small static server for playing the browser build locally or from a phone on the same network.
// No dependencies beyond node. Serves .wasm as application/wasm (streaming compilation needs it) and
// compresses text and binaries for clients that accept it, as a real host would: brotli where the
// browser asks for it, else gzip.
// Usage: node web/serve.mjs [SITE_DIR] [PORT]   (defaults: build/web/site 8080; port 0 picks a free one)
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ico": "image/x-icon",
  ".txt": "text/plain; charset=utf-8",
};

export function startServer(root, port = 8080, host = "0.0.0.0") {
  root = path.resolve(root);
  const packed = new Map(); // "encoding:path" -> { mtimeMs, body }
  const packers = {
    br: (raw, done) =>
      zlib.brotliCompress(raw, {
        params: {
          [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
          [zlib.constants.BROTLI_PARAM_SIZE_HINT]: raw.length,
        },
      }, done),
    gzip: (raw, done) => zlib.gzip(raw, { level: 9 }, done),
  };

  const server = http.createServer((req, res) => {
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    } catch {
      res.writeHead(400).end("bad request\n");
      return;
    }
    if (pathname.endsWith("/")) pathname += "index.html";
    const file = path.join(root, path.normalize(pathname));
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end("forbidden\n");
      return;
    }
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" }).end("not found\n");
        return;
      }
      const headers = {
        "Content-Type": TYPES[path.extname(file).toLowerCase()] || "application/octet-stream",
        // Always revalidate: a rebuilt game must never run against a cached older half.
        "Cache-Control": "no-cache",
        "Last-Modified": stat.mtime.toUTCString(),
        "X-Content-Type-Options": "nosniff",
        Vary: "Accept-Encoding",
      };
      if (req.headers["if-modified-since"] && new Date(req.headers["if-modified-since"]) >= new Date(stat.mtime.toUTCString())) {
        res.writeHead(304, headers).end();
        return;
      }
      const accepted = req.headers["accept-encoding"] || "";
      const encoding = /\bbr\b/.test(accepted) ? "br" : /\bgzip\b/.test(accepted) ? "gzip" : null;
      const send = (body, encoding) => {
        if (encoding) headers["Content-Encoding"] = encoding;
        headers["Content-Length"] = body.length;
        res.writeHead(200, headers);
        res.end(req.method === "HEAD" ? undefined : body);
      };
      fs.readFile(file, (readErr, raw) => {
        if (readErr) {
          res.writeHead(500).end("cannot read file\n");
          return;
        }
        if (!encoding || raw.length < 256) return send(raw);
        const key = encoding + ":" + file;
        const cached = packed.get(key);
        if (cached && cached.mtimeMs === stat.mtimeMs) return send(cached.body, encoding);
        packers[encoding](raw, (packErr, body) => {
          if (packErr) return send(raw);
          packed.set(key, { mtimeMs: stat.mtimeMs, body });
          send(body, encoding);
        });
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

const isMain = process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url);
if (isMain) {
  const root = process.argv[2] || path.join(here, "..", "build", "web", "site");
  const port = process.argv[3] === undefined ? 8080 : Number(process.argv[3]);
  if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error(`serve: no page in ${root} (build it with scripts/build-web)`);
    process.exit(2);
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve: '${process.argv[3]}' is not a port number`);
    process.exit(2);
  }
  startServer(root, port).then(
    (server) => {
      const actual = server.address().port;
      console.log(`serve: ${root}`);
      console.log(`serve: http://localhost:${actual}/`);
      for (const list of Object.values(os.networkInterfaces()))
        for (const a of list || []) if (a.family === "IPv4" && !a.internal) console.log(`serve: http://${a.address}:${actual}/ (same network)`);
    },
    (err) => {
      console.error(`serve: cannot listen on port ${port}: ${err.message}`);
      process.exit(1);
    },
  );
}
