// Starts the programs in the canvas, one at a time, each in a module instance of its own.
import { demoLink, environmentValue, linkProblem, requestedDemo } from './demo.js';
import { inEnglish } from './messages.js';
import { showPad } from './pad.js';
import { builtPrograms } from './programs.js';

const canvas = document.getElementById('picture');
const screen = document.getElementById('screen');
const screenArea = document.getElementById('screen-area');
const screenNote = document.getElementById('screen-note');
const statusText = document.getElementById('status-text');
const statusLink = document.getElementById('status-link');
const fullScreenButton = document.getElementById('full-screen');
const announcement = document.getElementById('announcement');
const againButton = document.getElementById('again');
const saveButton = document.getElementById('save');
const recordButton = document.getElementById('record');
const copyLinkButton = document.getElementById('copy-link');
const padToggle = document.getElementById('pad-toggle');
const pad = document.getElementById('pad');
const messageLabel = document.getElementById('message-label');
const messageText = document.getElementById('message-text');
const messageEnglish = document.getElementById('message-english');
const linkLine = document.getElementById('link-line');
const linkField = document.getElementById('link');

// The file each run's keys are logged to, for Copy link, and the one a recording is made in.
const keyLogPath = '/session.keys';
const recordingPath = '/recording.gif';

// The program on the canvas: { name, demo, module, finished, errors, recording } while it runs
// or after it ended.
let current = null;
// Lets go of the pad's held keys.
let releasePad = () => {};
// Counts the starts and the returns to the list: a start that a later one overtook while its
// program was loading gives up.
let generation = 0;

// Text with its runs of Cyrillic (a key typed in a link, say) marked as Russian, so that a
// screen reader reads them in Russian.
function setText(element, text) {
  element.replaceChildren(...text.split(/([\u0400-\u04ff]+)/).map((part, i) => {
    if (i % 2 === 0) {
      return part;
    }
    const russian = document.createElement('span');
    russian.lang = 'ru';
    russian.textContent = part;
    return russian;
  }));
}

// What the page says, shown and read out; `link` ({ href, text }) offers a way on.
function setStatus(text, link = null) {
  setText(statusText, text);
  setText(announcement, text);
  statusLink.hidden = link === null;
  statusLink.textContent = link?.text ?? '';
  if (link) {
    statusLink.href = link.href;
  } else {
    statusLink.removeAttribute('href');
  }
}

// The hint where the keyboard is, shown only.
function setHint(text) {
  setText(statusText, text);
  statusLink.hidden = true;
}

function setState(state, name) {
  document.body.dataset.state = state;
  document.body.dataset.program = name ?? '';
  for (const item of document.querySelectorAll('#programs li')) {
    item.classList.toggle('current', item.dataset.program === name);
  }
}

function runningHint() {
  if (document.activeElement === canvas) {
    return `${current.name} is running: the picture has the keyboard.`;
  }
  return pad.hidden
    ? `${current.name} is running: click the picture to give it the keyboard.`
    : `${current.name} is running: use the key pad, or click the picture to give it the keyboard.`;
}

// Each program's code, fetched and compiled once for the page: its JavaScript and its
// WebAssembly side by side, from the press on its button (before the click) or from the start.
// A start again after a failure fetches anew.
const programCode = new Map();

async function compiledProgram(file) {
  const response = await fetch(file, { credentials: 'same-origin' });
  if (!response.ok) {
    throw new Error(`${file}: ${response.status} ${response.statusText}`);
  }
  if (response.headers.get('Content-Type')?.split(';')[0].trim() === 'application/wasm') {
    return WebAssembly.compileStreaming(response);
  }
  // A host that does not call it WebAssembly: compiled once it is whole.
  return WebAssembly.compile(await response.arrayBuffer());
}

// { script, wasm }: the promises of the program's module factory and of its compiled code.
function loadProgram(name) {
  let code = programCode.get(name);
  if (!code) {
    code = { script: import(`./${name}.js`).then((script) => script.default),
             wasm: compiledProgram(`./${name}.wasm`) };
    Promise.all([code.script, code.wasm]).catch(() => programCode.delete(name));
    programCode.set(name, code);
  }
  return code;
}

// A new instance of the program, with its settings. The runtime sets itself up while the
// WebAssembly may still be compiling.
async function createInstance(name, settings) {
  const { script, wasm } = loadProgram(name);
  const createProgram = await script;
  let failed;
  const failure = new Promise((resolve, reject) => {
    failed = reject;
  });
  return Promise.race([failure, createProgram({
    ...settings,
    instantiateWasm: (imports, received) => {
      wasm.then((compiled) => WebAssembly.instantiate(compiled, imports)
        .then((instance) => received(instance, compiled))).catch(failed);
      return {};
    },
  })]);
}

// The program's main, to its end: its exit status, or the error that stopped it.
async function runMain(module) {
  try {
    return { status: await module.ccall('main', 'number', [], [], { async: true }) };
  } catch (error) {
    if (error && error.name === 'ExitStatus') {
      return { status: error.status };
    }
    return { error };
  }
}

async function stopCurrent() {
  if (current && document.body.dataset.state === 'running') {
    current.module.wireboxScreen.stop();
    await current.finished;
  }
}

// `demo` is { keys, delay } for a demo link's script, or absent.
async function start(name, demo = {}) {
  const mine = ++generation;
  await stopCurrent();
  if (mine !== generation) {
    return;
  }
  againButton.hidden = true;
  saveButton.disabled = true;
  recordButton.disabled = true;
  copyLinkButton.disabled = true;
  linkLine.hidden = true;
  document.body.classList.remove('no-picture');
  showMessage('');
  setState('starting', name);
  fullScreenButton.disabled = false;
  screenNote.textContent = `Starting ${name}…`;
  setStatus(demo.keys ? `Starting ${name} with the link's keys…` : `Starting ${name}…`);
  const entry = { name, demo, module: null, finished: null, errors: [], recording: false };
  let module;
  try {
    module = await createInstance(name, {
      canvas,
      fullScreenElement: screenArea,
      noInitialRun: true,
      thisProgram: name,
      // Settings, read by the program before it opens the screen.
      preRun: [(m) => {
        m.ENV.WIREBOX_KEYLOG = keyLogPath;
        if (demo.keys !== null && demo.keys !== undefined) {
          m.ENV.WIREBOX_KEYS = environmentValue(demo.keys);
        }
        if (demo.delay !== null && demo.delay !== undefined) {
          m.ENV.WIREBOX_KEY_DELAY_MS = environmentValue(demo.delay);
        }
      }],
      // Nothing is typed at the text screen outside graphics mode.
      stdin: () => null,
      print: (text) => console.log(`${name}: ${text}`),
      printErr: (text) => {
        entry.errors.push(text);
        console.warn(`${name}: ${text}`);
      },
      onConsoleText: (text) => {
        if (current === entry) {
          showMessage(text);
        }
      },
    });
  } catch (error) {
    if (mine !== generation) {
      return;
    }
    console.error(`${name}: ${error}`);
    // Start again tries once more.
    current = entry;
    setState('ended', name);
    setStatus(`${name} could not be loaded. Check the connection, then start it again.`);
    againButton.textContent = `Start ${name} again`;
    againButton.hidden = false;
    return;
  }
  if (mine !== generation) {
    return;
  }
  // For profiles and the page's measurement: the code is in and the instance made.
  performance.mark('wirebox: instance');
  entry.module = module;
  current = entry;
  setState('running', name);
  announcement.textContent = `${name} is running.`;
  setHint(runningHint());
  saveButton.disabled = false;
  copyLinkButton.disabled = false;
  recordButton.disabled = !canRecord(module);
  showRecording(false);
  releasePad();
  releasePad = showPad(pad, canvas, name);
  bringIntoView();
  entry.finished = runMain(module).then((result) => {
    if (current !== entry) {
      return;
    }
    const focused = document.activeElement;
    const keyboardWasHere = focused === canvas || focused === document.body ||
                            pad.contains(focused);
    releasePad();
    for (const key of pad.querySelectorAll('button')) {
      key.disabled = true;
    }
    setState('ended', name);
    setStatus(...endedText(entry, result));
    // The program's end completes a recording that runs.
    if (entry.recording) {
      entry.recording = false;
      showRecording(false);
      if (module._wirebox_browser_record_stop() === 1) {
        downloadRecording(entry);
      } else {
        setStatus(`${endedText(entry, result)[0]} The recording could not be completed.`);
      }
    }
    againButton.textContent = `Start ${name} again`;
    // A demo that did not start would fail again: the list starts the program without it.
    const opened = module.wireboxScreen.opened();
    againButton.hidden = !opened;
    copyLinkButton.disabled = !opened;
    fullScreenButton.disabled = !opened;
    if (!opened) {
      pad.replaceChildren();
      screenNote.textContent = 'Choose a program.';
      document.body.classList.add('no-picture');
      // Back to the top, where the list and what went wrong are.
      window.scrollTo(0, 0);
    }
    saveButton.disabled = !module.wireboxScreen.hasPicture();
    recordButton.disabled = true;
    if (keyboardWasHere && !againButton.hidden) {
      againButton.focus();
    }
  });
}

// Why a program ended, for the statuses other than 0 that can come about on the page.
const endings = new Map([
  [1, 'it found no screen to draw on'],
  [3, 'its keys ran out'],
  [4, 'its screen was lost'],
]);

// What the page says of a run's end, and a link that goes on from there: [text, link or null].
// A program that ends before it opened the screen did not understand a setting, such as a demo
// link's keys: the line it wrote on standard error says which, in a form for the console.
function endedText(entry, result) {
  const { name } = entry;
  if (result.error) {
    console.error(`${name}: ${result.error}`);
    return [`${name} stopped because of a fault in the program. Start it again to run it ` +
            'from the beginning.', null];
  }
  if (!entry.module.wireboxScreen.opened() && entry.errors.length > 0) {
    const problem = linkProblem(entry.errors.at(-1), window.location.href, name, entry.demo);
    if (problem) {
      return [`${name} did not start. ${problem.sentence}`, problem.without];
    }
    return [`${name} did not start: it did not understand the link's settings.`,
            { href: demoLink(window.location.href, name, '', null),
              text: `Start ${name} without them` }];
  }
  if (result.status === 0) {
    return [`${name} has ended.`, null];
  }
  const why = endings.get(result.status);
  return [why ? `${name} has ended: ${why}.` : `${name} has ended with status ${result.status}.`,
          null];
}

function showMessage(text) {
  if (messageText.textContent !== text) {
    messageLabel.textContent = text.trim() === '' ? '' : 'Message line: ';
    messageText.textContent = text;
    messageEnglish.textContent = inEnglish(text);
  }
}

// On a small screen the page scrolls so that the whole picture and the pad are in view.
function bringIntoView() {
  if (document.fullscreenElement) {
    return;
  }
  const picture = canvas.getBoundingClientRect();
  const bottom = pad.hidden ? picture.bottom : Math.max(picture.bottom,
                                                        pad.getBoundingClientRect().bottom);
  // Room for the picture's focus frame too where there is some.
  const frame = bottom - picture.top + 12 <= window.innerHeight ? 6 : 0;
  if (picture.top < frame || bottom > window.innerHeight - frame) {
    window.scrollBy(0, Math.floor(picture.top - frame));
  }
}

function timestamp(date) {
  const two = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
         `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
}

function download(bytes, type, fileName) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function giveKeyboardBack() {
  if (document.body.dataset.state === 'running') {
    canvas.focus();
  }
}

async function savePicture() {
  const entry = current;
  const bytes = entry && await entry.module.wireboxScreen.picture();
  if (!bytes) {
    setStatus('There is no picture to save.');
    return;
  }
  download(bytes, 'image/png', `${entry.name}-${timestamp(new Date())}.png`);
  giveKeyboardBack();
}

function canRecord(module) {
  return typeof module._wirebox_browser_record_start === 'function' &&
         typeof module._wirebox_browser_record_stop === 'function';
}

function showRecording(recording) {
  recordButton.textContent = recording ? 'Stop recording' : 'Record';
  document.body.classList.toggle('recording', recording);
}

function downloadRecording(entry) {
  let bytes;
  try {
    bytes = entry.module.FS.readFile(recordingPath);
    entry.module.FS.unlink(recordingPath);
  } catch {
    setStatus('The recording could not be read.');
    return;
  }
  download(bytes, 'image/gif', `${entry.name}-${timestamp(new Date())}.gif`);
}

function toggleRecording() {
  const entry = current;
  if (!entry || document.body.dataset.state !== 'running') {
    return;
  }
  // Before the status, which the picture's focus would otherwise replace.
  giveKeyboardBack();
  if (!entry.recording) {
    if (entry.module._wirebox_browser_record_start() === 1) {
      entry.recording = true;
      showRecording(true);
      setStatus(`Recording ${entry.name}: press Stop recording to download the GIF.`);
    } else {
      setStatus('The recording could not be started.');
    }
  } else {
    entry.recording = false;
    showRecording(false);
    if (entry.module._wirebox_browser_record_stop() === 1) {
      downloadRecording(entry);
      setStatus(runningHint());
    } else {
      setStatus('The recording could not be completed.');
    }
  }
}

// The keys the program has read in this run, as the key script its key log holds.
function keysSoFar(entry) {
  try {
    return entry.module.FS.readFile(keyLogPath, { encoding: 'utf8' });
  } catch {
    return '';
  }
}

// Apache and nginx refuse request lines past about 8 KB by default, so a longer link would not
// open on many a host of the page; its keys go into a key script file instead.
const longestLink = 8000;

function downloadKeyScript(entry, keys, length) {
  download(keys, 'text/plain', `${entry.name}-${timestamp(new Date())}.keys`);
  linkLine.hidden = true;
  setStatus(`The link to this run would be too long for many web servers (${length} ` +
            'characters), so its keys are saved as a key script file instead.');
}

async function copyLink() {
  if (!current) {
    return;
  }
  const keys = keysSoFar(current);
  const link = demoLink(window.location.href, current.name, keys, current.demo.delay);
  if (link.length > longestLink) {
    downloadKeyScript(current, keys, link.length);
    return;
  }
  linkField.value = link;
  linkLine.hidden = false;
  try {
    await navigator.clipboard.writeText(link);
  } catch {
    setStatus('Copy the link to this run\'s keys from the field below.');
    linkField.select();
    return;
  }
  giveKeyboardBack();
  setStatus('The link to this run\'s keys is copied.');
}

// The pad shows by itself where the main pointer is a finger (the page's head decides, before
// the first paint); the toggle shows or hides it anywhere, and the choice is kept.
function showPadIf(shown) {
  document.documentElement.dataset.pad = shown ? 'shown' : 'hidden';
  pad.hidden = !shown;
  padToggle.setAttribute('aria-expanded', String(shown));
  padToggle.textContent = shown ? 'Hide key pad' : 'Show key pad';
}

function togglePad() {
  const shown = pad.hidden;
  try {
    localStorage.setItem('wirebox.pad', shown ? 'shown' : 'hidden');
  } catch {}
  showPadIf(shown);
}

// Full screen holds the picture, the message line and the pad, so that a phone keeps its keys.
function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (document.body.dataset.state !== 'idle') {
    screenArea.requestFullscreen?.().catch(() => {
      setStatus('This browser does not let the page fill the screen.');
    });
  }
}

function showFullScreen() {
  const full = document.fullscreenElement === screenArea;
  fullScreenButton.textContent = full ? 'Leave full screen' : 'Full screen';
  if (!full) {
    bringIntoView();
  }
}

// The address of a run: the program, and the link's keys where one plays.
function addressOf(name, demo) {
  return demoLink(window.location.href, name, demo.keys ?? '', demo.delay);
}

// Starting from the list is a step in the history, so that Back returns to the list.
function startFromList(name) {
  const address = addressOf(name, {});
  if (address === window.location.href) {
    window.history.replaceState(null, '', address);
  } else {
    window.history.pushState(null, '', address);
  }
  start(name);
}

// Back to the list: the run ends, its picture goes, the list has the focus.
async function showList() {
  const mine = ++generation;
  const ended = current;
  await stopCurrent();
  if (mine !== generation) {
    return;
  }
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  }
  current = null;
  releasePad();
  releasePad = () => {};
  pad.replaceChildren();
  showMessage('');
  setHint('');
  againButton.hidden = true;
  linkLine.hidden = true;
  for (const button of [fullScreenButton, saveButton, recordButton, copyLinkButton]) {
    button.disabled = true;
  }
  showRecording(false);
  setState('idle');
  document.body.classList.remove('no-picture');
  screenNote.textContent = 'Choose a program.';
  const context = canvas.getContext('2d');
  context?.clearRect(0, 0, canvas.width, canvas.height);
  if (ended && (screenArea.contains(document.activeElement) ||
                document.activeElement === document.body)) {
    document.querySelector(`#programs li[data-program="${ended.name}"] button`)?.focus();
  }
}

// What the address asks for: a program (its name in any case) with a link's keys, a program
// the page does not have, or the list.
function followAddress({ onLoad = false } = {}) {
  const demo = requestedDemo(window.location.search);
  if (demo === null) {
    showList();
    return;
  }
  if (!builtPrograms.includes(demo.program)) {
    showList().then(() => {
      const page = new URL('./', window.location.href).href;
      setStatus(`The link asks for a program called "${demo.asked}", which this page does ` +
                `not have; choose one of ${builtPrograms.join(', ')}.`,
                { href: page, text: 'Open the page without it' });
    });
    return;
  }
  if (onLoad && demo.asked !== demo.program) {
    window.history.replaceState(null, '', addressOf(demo.program, demo));
  }
  start(demo.program, demo);
}

for (const item of document.querySelectorAll('#programs li')) {
  const name = item.dataset.program;
  const button = item.querySelector('button');
  if (builtPrograms.includes(name)) {
    // The download first, ahead of the history step and the page's changes.
    button.addEventListener('pointerdown', () => loadProgram(name));
    button.addEventListener('click', () => {
      loadProgram(name);
      startFromList(name);
    });
  } else {
    button.disabled = true;
    button.title = 'not part of this version yet';
  }
}
againButton.addEventListener('click', () => start(current.name, current.demo));
saveButton.addEventListener('click', savePicture);
recordButton.addEventListener('click', toggleRecording);
copyLinkButton.addEventListener('click', copyLink);
padToggle.addEventListener('click', togglePad);
fullScreenButton.addEventListener('click', toggleFullScreen);
document.addEventListener('fullscreenchange', showFullScreen);
// F11 where the browser hands it to the page, and Esc while the screen is filled, are the
// page's, never the program's.
window.addEventListener('keydown', (event) => {
  const full = document.fullscreenElement !== null;
  if ((event.key === 'F11' && document.body.dataset.state !== 'idle') ||
      (event.key === 'Escape' && full)) {
    event.preventDefault();
    event.stopPropagation();
    toggleFullScreen();
  }
}, { capture: true });
window.addEventListener('popstate', () => followAddress());
// A pad key held while the page is hidden would repeat unseen.
document.addEventListener('visibilitychange', () => {
  if (document.hidden) {
    releasePad();
  }
});
showPadIf(document.documentElement.dataset.pad === 'shown');
// Tab and Shift+Tab move the focus on, out of the picture, so that the keyboard alone reaches
// the page's other controls; no program here does anything with Tab but redraw or step on.
screen.addEventListener('keydown', (event) => {
  if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) {
    event.stopPropagation();
  }
}, { capture: true });
for (const event of ['focus', 'blur']) {
  canvas.addEventListener(event, () => {
    if (document.body.dataset.state === 'running') {
      setHint(runningHint());
    }
  });
}
// A program that calls exit() ends through an exception the page has already handled.
window.addEventListener('unhandledrejection', (event) => {
  if (event.reason && event.reason.name === 'ExitStatus') {
    event.preventDefault();
  }
});

followAddress({ onLoad: true });
