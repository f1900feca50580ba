// Starts the programs in the canvas, one at a time, each in a module instance of its own.
import { builtPrograms } from './programs.js';

const canvas = document.getElementById('picture');
const screen = document.getElementById('screen');
const statusText = document.getElementById('status-text');
const againButton = document.getElementById('again');
const saveButton = document.getElementById('save');

// The program on the canvas: { name, module, finished } while it runs or after it ended.
let current = null;

function setStatus(text) {
  statusText.textContent = text;
}

function setState(state, name) {
  document.body.dataset.state = state;
  document.body.dataset.program = name ?? '';
  for (const item of document.querySelectorAll('#programs li')) {
    item.classList.toggle('current', item.dataset.program === name);
  }
}

function runningHint() {
  return document.activeElement === canvas
    ? `${current.name} is running.`
    : `${current.name} is running: click the picture to give it the keyboard.`;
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

async function start(name) {
  await stopCurrent();
  againButton.hidden = true;
  saveButton.disabled = true;
  setState('starting', name);
  setStatus(`Starting ${name}…`);
  let module;
  try {
    const { default: createProgram } = await import(`./${name}.js`);
    module = await createProgram({
      canvas,
      fullScreenElement: screen,
      noInitialRun: true,
      thisProgram: name,
      // Nothing is typed at the text screen outside graphics mode.
      stdin: () => null,
      print: (text) => console.log(`${name}: ${text}`),
      printErr: (text) => console.warn(`${name}: ${text}`),
    });
  } catch (error) {
    setState('ended', name);
    setStatus(`${name} could not be loaded: ${error}`);
    againButton.hidden = false;
    return;
  }
  const entry = { name, module, finished: null };
  current = entry;
  setState('running', name);
  setStatus(runningHint());
  saveButton.disabled = false;
  entry.finished = runMain(module).then((result) => {
    if (current !== entry) {
      return;
    }
    setState('ended', name);
    setStatus(result.error
      ? `${name} stopped with an error: ${result.error}`
      : `${name} has ended (exit status ${result.status}).`);
    againButton.textContent = `Start ${name} again`;
    againButton.hidden = false;
    saveButton.disabled = module.wireboxScreen.picture() === null;
  });
}

function timestamp(date) {
  const two = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
         `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
}

function savePicture() {
  const bytes = current && current.module.wireboxScreen.picture();
  if (!bytes) {
    setStatus('There is no picture to save.');
    return;
  }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
  link.download = `${current.name}-${timestamp(new Date())}.png`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  if (document.body.dataset.state === 'running') {
    canvas.focus();
  }
}

for (const item of document.querySelectorAll('#programs li')) {
  const name = item.dataset.program;
  const button = item.querySelector('button');
  if (builtPrograms.includes(name)) {
    button.addEventListener('click', () => start(name));
  } else {
    button.disabled = true;
    button.title = 'not part of this version yet';
  }
}
againButton.addEventListener('click', () => start(current.name));
saveButton.addEventListener('click', savePicture);
for (const event of ['focus', 'blur']) {
  canvas.addEventListener(event, () => {
    if (document.body.dataset.state === 'running') {
      setStatus(runningHint());
    }
  });
}
// A program that calls exit() ends through an exception the page has already handled.
window.addEventListener('unhandledrejection', (event) => {
  if (event.reason && event.reason.name === 'ExitStatus') {
    event.preventDefault();
  }
});
