// Serves a built interface folder on 127.0.0.1 with the same fallback the shell applies
// (an unknown path gets index.html), so the browser side of the benchmark loads the very same
// files. Usage: node serve.mjs DIST PORT
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";

const [dist, port] = process.argv.slice(2);
if (!dist || !port) {
  console.error("usage: serve.mjs DIST PORT");
  process.exit(2);
}
/** @type {Record<string, string>} */
const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".ico": "image/vnd.microsoft.icon",
  ".png": "image/png",
  ".webp": "image/webp",
  ".woff": "font/woff",
  ".woff2": "font/woff2",
  ".json": "application/json",
  ".svg": "image/svg+xml",
};

createServer(async (request, response) => {
  let path;
  try {
    path = decodeURIComponent(new URL(request.url ?? "/", "http://localhost").pathname);
  } catch {
    path = "/";
  }
  // normalize() collapses "..": the path can never climb out of the folder.
  const relative = normalize(path).replace(/^(\.\.[/\\])+/, "").replace(/^\/+/, "");
  for (const candidate of [relative, `${relative}.html`, join(relative, "index.html"), "index.html"]) {
    if (!candidate || candidate.endsWith("/")) continue;
    try {
      const body = await readFile(join(dist, candidate));
      response.writeHead(200, {
        "content-type": types[extname(candidate)] ?? "application/octet-stream",
        "cache-control": "no-store",
      });
      response.end(body);
      return;
    } catch {
      // try the next candidate
    }
  }
  response.writeHead(404).end();
}).listen(Number(port), "127.0.0.1");
