// What a served site sends, as the server's sockets count it: every response with the time its
// request came, its file, its coding and its bytes on the wire (headers included).
import { serve } from '../../web/serve.mjs';
import { siteForTests } from './helpers.mjs';

export async function serveCounted(site) {
  const { server, url } = await serve(site);
  const responses = [];
  server.on('request', (request, response) => {
    const socket = request.socket;
    // Chromium sends one request at a time on a connection, so the socket's count between the
    // request and the end of its answer is that answer.
    const before = socket.bytesWritten;
    const entry = { file: new URL(request.url, url).pathname.slice(1), arrived: Date.now(),
                    status: 0, coding: 'none', length: 0, bytes: 0 };
    const writeHead = response.writeHead;
    response.writeHead = (status, headers = {}) => {
      Object.assign(entry, { status, coding: headers['Content-Encoding'] ?? 'none',
                             length: Number(headers['Content-Length'] ?? 0) });
      return writeHead.call(response, status, headers);
    };
    response.on('finish', () => {
      entry.bytes = socket.bytesWritten - before;
      responses.push(entry);
    });
  });
  return { server, url, responses };
}

// Records, in the page, the wall-clock time of the program's first key wait: its first picture
// is on the canvas then.
export async function timeFirstPicture(page) {
  await page.addInitScript(() => {
    new MutationObserver((changes, observer) => {
      if (document.getElementById('picture')?.dataset.keyWaits === '1') {
        window.wireboxFirstPicture = Date.now();
        observer.disconnect();
      }
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-key-waits'] });
  });
}

// The bytes of every answer to a request made before `time`.
export function sentBefore(responses, since, time) {
  return responses.filter((entry) => entry.arrived >= since && entry.arrived <= time)
    .reduce((sum, entry) => sum + entry.bytes, 0);
}

// The counted site and one Chromium for every test of the calling file: siteForTests's object,
// with the server's responses.
export function countedSiteForTests() {
  return siteForTests(undefined, serveCounted);
}
