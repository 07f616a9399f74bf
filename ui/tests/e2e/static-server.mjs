// Serves a built interface for the end-to-end tests, with the single-page fallback (a path that
// names no file gets index.html), and optional extra folders mounted under a path prefix.
// Usage: node static-server.mjs --port N --root DIR [--mount /prefix/=DIR ...]

import { createReadStream, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".webp": "image/webp",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
  ".ttf": "font/ttf",
  ".txt": "text/plain; charset=utf-8",
  ".map": "application/json",
};

function parseArgs(argv) {
  const options = { port: 0, root: "", mounts: [] };
  for (let i = 0; i < argv.length; i += 2) {
    const [name, value] = [argv[i], argv[i + 1] ?? ""];
    if (name === "--port") options.port = Number(value);
    else if (name === "--root") options.root = resolve(value);
    else if (name === "--mount") {
      const cut = value.indexOf("=");
      options.mounts.push({ prefix: value.slice(0, cut), dir: resolve(value.slice(cut + 1)) });
    } else throw new Error(`unknown option ${name}`);
  }
  if (!options.root) throw new Error("--root is required");
  return options;
}

// The file a URL path names inside dir, or null when it names none (or leaves the folder).
function fileIn(dir, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  const candidate = normalize(join(dir, decoded));
  if (candidate !== dir && !candidate.startsWith(dir + sep)) return null;
  try {
    const stat = statSync(candidate);
    if (stat.isFile()) return candidate;
    if (stat.isDirectory()) {
      const index = join(candidate, "index.html");
      return statSync(index, { throwIfNoEntry: false })?.isFile() ? index : null;
    }
  } catch {
    return null;
  }
  return null;
}

const options = parseArgs(process.argv.slice(2));

const server = createServer((req, res) => {
  if (req.method !== "GET" && req.method !== "HEAD") {
    res.writeHead(405).end();
    return;
  }
  const path = new URL(req.url ?? "/", "http://localhost").pathname;
  const mount = options.mounts.find((m) => path.startsWith(m.prefix));
  const dir = mount ? mount.dir : options.root;
  const rest = mount ? path.slice(mount.prefix.length) : path;
  // Single-page fallback: a route path (no file extension) that names no file is the entry document.
  const file = fileIn(dir, rest) ?? (extname(rest) === "" ? fileIn(dir, "index.html") : null);
  if (!file) {
    res.writeHead(404, { "content-type": "text/plain" }).end("Not found");
    return;
  }
  res.writeHead(200, {
    "content-type": types[extname(file)] ?? "application/octet-stream",
    "cache-control": "no-store",
  });
  if (req.method === "HEAD") res.end();
  else createReadStream(file).pipe(res);
});

server.listen(options.port, "127.0.0.1");
const stop = () => server.close(() => process.exit(0));
process.on("SIGTERM", stop);
process.on("SIGINT", stop);
