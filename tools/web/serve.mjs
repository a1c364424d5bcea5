// A static server for the browser build, on 127.0.0.1 only:
//
//   node tools/web/serve.mjs [--isolate] DIR [PORT]
//
// PORT 0 (the default) takes a free port; the address is printed. --isolate
// sends the cross-origin isolation headers, which let the page hand sound to
// its audio thread through shared memory instead of posted chunks. The tests
// import serve() for the same server.
//
// Files are streamed, never held whole, so a client that stops reading costs
// a socket's buffers only. A request the server cannot make sense of gets 400
// and the server goes on: any page in the viewer's browser can send one.
import { createReadStream } from 'node:fs';
import { realpath, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, resolve, sep } from 'node:path';
import { pipeline } from 'node:stream';
import { pathToFileURL } from 'node:url';
import { createGzip } from 'node:zlib';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', // compileStreaming insists on it
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// The served path of a request target, or null when it is malformed: neither
// a path nor an http URL, bad percent escapes, a NUL, or a dot segment left
// after decoding.
export function requestPath(target) {
  if (typeof target !== 'string')
    return null;
  if (!target.startsWith('/')) {
    try {
      const url = new URL(target);
      if (url.protocol !== 'http:' && url.protocol !== 'https:')
        return null;
      target = url.pathname;
    } catch {
      return null;
    }
  }
  const query = target.search(/[?#]/);
  const raw = query < 0 ? target : target.slice(0, query);
  let path;
  try {
    path = decodeURIComponent(raw);
  } catch {
    return null;
  }
  if (path.includes('\0') || path.includes('\\') || path.split('/').some(s => s === '..' || s === '.'))
    return null;
  return path.endsWith('/') ? path + 'index.html' : path;
}

// The real file under root for a served path, or null: symbolic links are
// resolved first, so one pointing out of the folder is refused like "..".
async function realFile(root, path) {
  try {
    const file = await realpath(resolve(root, '.' + path));
    if (!file.startsWith(root + sep))
      return null;
    const info = await stat(file);
    return info.isFile() ? { file, info } : null;
  } catch {
    return null;
  }
}

function acceptsGzip(request) {
  return /(^|[,\s])gzip\s*(;\s*q=(?!0(\.0*)?\s*($|,))[\d.]+)?\s*($|,)/i.test(request.headers['accept-encoding'] || '');
}

// A pre-compressed twin (NAME.gz, as tools/web/build.sh writes) when it is
// as new as the file; otherwise the file, gzipped on the way out.
async function pickBody(root, found, path, gzip) {
  if (!gzip)
    return { ...found, encoding: null };
  const twin = await realFile(root, path + '.gz');
  if (twin && twin.info.mtimeMs >= found.info.mtimeMs)
    return { ...twin, encoding: 'gzip', precompressed: true };
  return { ...found, encoding: 'gzip', precompressed: false };
}

// If-None-Match as HTTP has it: "*" matches any file that is there, or a
// list of entity tags, compared weakly (W/ or not, the quoted parts must be
// equal). A field that is not such a list matches nothing.
export function noneMatchHits(field, tag) {
  if (field === undefined)
    return false;
  if (field.trim() === '*')
    return true;
  const opaque = tag.replace(/^W\//, '');
  const item = /[ \t]*(?:W\/)?("[\x21\x23-\x7e\x80-\xff]*")[ \t]*(,|$)|[ \t]*,|[ \t]+$/y;
  let hit = false;
  while (item.lastIndex < field.length) {
    const m = item.exec(field);
    if (!m)
      return false;
    hit ||= m[1] === opaque;
  }
  return hit;
}

function send(response, status, headers = {}) {
  response.writeHead(status, { 'Content-Length': 0, ...headers }).end();
}

async function answer(root, isolate, request, response) {
  const path = requestPath(request.url);
  if (path === null)
    return send(response, 400);
  if (request.method !== 'GET' && request.method !== 'HEAD')
    return send(response, 405, { Allow: 'GET, HEAD' });
  const type = Types[extname(path)];
  const found = type && await realFile(root, path);
  if (!found)
    return send(response, 404);
  const body = await pickBody(root, found, path, acceptsGzip(request));
  // The names never change between builds, so a browser asks again each
  // time and gets a 304 while the file is the same.
  const tag = `"${found.info.size.toString(16)}-${Math.floor(found.info.mtimeMs).toString(16)}${body.encoding ? '-gz' : ''}"`;
  const headers = {
    'Content-Type': type, 'Cache-Control': 'no-cache', ETag: tag, 'Last-Modified': found.info.mtime.toUTCString(),
    Vary: 'Accept-Encoding', 'X-Content-Type-Options': 'nosniff',
  };
  if (isolate) {
    headers['Cross-Origin-Opener-Policy'] = 'same-origin';
    headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    headers['Cross-Origin-Resource-Policy'] = 'same-origin';
  }
  if (body.encoding)
    headers['Content-Encoding'] = body.encoding;
  if (noneMatchHits(request.headers['if-none-match'], tag))
    return send(response, 304, headers);
  if (!body.encoding || body.precompressed)
    headers['Content-Length'] = body.info.size;
  response.writeHead(200, headers);
  if (request.method === 'HEAD')
    return response.end();
  const stages = [createReadStream(body.file)];
  if (body.encoding && !body.precompressed)
    stages.push(createGzip());
  // A client that goes away ends the pipeline; nothing more to do then.
  pipeline(...stages, response, () => {});
}

export async function serve(dir, port = 0, { isolate = false } = {}) {
  const root = await realpath(resolve(dir));
  const server = createServer((request, response) => {
    answer(root, isolate, request, response).catch(() => {
      if (!response.headersSent)
        send(response, 500);
      else
        response.destroy();
    });
  });
  // What node's own parser rejects: answer 400 rather than drop it unanswered.
  server.on('clientError', (error, socket) => {
    if (socket.writable && !socket.bytesWritten)
      socket.end('HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n');
    else
      socket.destroy();
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

const Usage = 'usage: node tools/web/serve.mjs [--isolate] DIR [PORT]\n'
  + '  DIR   the folder to serve\n'
  + '  PORT  0 to 65535; 0 (the default) takes a free port\n';

// The command line, or a reason it is wrong.
async function parseArguments(args) {
  const isolate = args[0] === '--isolate';
  const rest = isolate ? args.slice(1) : args;
  if (rest.length < 1 || rest.length > 2)
    return { error: rest.length ? `too many arguments: ${rest.slice(2).join(' ')}` : 'no folder given' };
  const [dir, portText = '0'] = rest;
  if (!/^[0-9]{1,5}$/.test(portText) || Number(portText) > 65535)
    return { error: `bad port: ${portText}` };
  const info = await stat(dir).catch(error => ({ error }));
  if (info.error || !info.isDirectory())
    return { error: `not a folder: ${dir}${info.error ? ` (${info.error.code})` : ''}` };
  return { dir, port: Number(portText), isolate };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const parsed = await parseArguments(process.argv.slice(2));
  if (parsed.error) {
    process.stderr.write(`serve.mjs: ${parsed.error}\n${Usage}`);
    process.exit(2);
  }
  const server = await serve(parsed.dir, parsed.port, { isolate: parsed.isolate });
  console.log(`Serving ${parsed.dir} at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
