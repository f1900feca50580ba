// The on-screen key pad: the keys the running program reads, for devices without a keyboard.
// A key sends the keyboard events its physical key sends, to the canvas, so the program gets the
// same codes by the same path; held down, it repeats as a keyboard does (keydown again and
// again, one keyup at the end).

// The DOM `code` and `key` of each physical key the pads use.
const keys = {
  up: { code: 'ArrowUp', key: 'ArrowUp', label: '↑', name: 'Up arrow' },
  down: { code: 'ArrowDown', key: 'ArrowDown', label: '↓', name: 'Down arrow' },
  left: { code: 'ArrowLeft', key: 'ArrowLeft', label: '←', name: 'Left arrow' },
  right: { code: 'ArrowRight', key: 'ArrowRight', label: '→', name: 'Right arrow' },
  a: { code: 'KeyA', key: 'a', label: 'a', name: 'a' },
  s: { code: 'KeyS', key: 's', label: 's', name: 's' },
  w: { code: 'KeyW', key: 'w', label: 'w', name: 'w' },
  z: { code: 'KeyZ', key: 'z', label: 'z', name: 'z' },
  space: { code: 'Space', key: ' ', label: 'space', name: 'space' },
  1: { code: 'Digit1', key: '1', label: '1', name: '1' },
  2: { code: 'Digit2', key: '2', label: '2', name: '2' },
  3: { code: 'Digit3', key: '3', label: '3', name: '3' },
};

// Each pad as groups of keys laid out on a grid: [key, what it does, column, row]. Arrows stand
// as on a keyboard (an inverted T); cuberot's move keys in the same shape, w up, a z s below.
// "any key" and "next key" send space, one code like any letter.
const pads = {
  cuberot: [
    ['turn', [['up', 'turn about x', 2, 1], ['left', 'turn about y', 1, 2],
      ['down', 'does nothing', 2, 2], ['right', 'turn about z', 3, 2]]],
    ['move', [['w', 'move up', 2, 1], ['a', 'move left', 1, 2], ['z', 'move down', 2, 2],
      ['s', 'move right', 3, 2]]],
    ['end', [['space', 'end', 1, 1]]],
  ],
  boxmove: [
    ['move', [['up', 'move up', 2, 1], ['left', 'move left', 1, 2], ['down', 'move down', 2, 2],
      ['right', 'move right', 3, 2]]],
    ['end', [['space', 'end', 1, 1]]],
  ],
  boxfaces: [
    ['answer', [['1', 'face abcd in front', 1, 1], ['2', 'face efgh in front', 2, 1],
      ['3', 'end', 3, 1]]],
    ['go on', [['space', 'go on', 1, 1, 'any key']]],
  ],
  boxgrow: [['step', [['space', 'the next step', 1, 1, 'next key']]]],
  boxscale: [['step', [['space', 'the next step', 1, 1, 'next key']]]],
};

// As desktop keyboards usually repeat: after half a second, 25 a second.
export const repeatDelayMs = 500;
export const repeatIntervalMs = 40;

function send(canvas, type, key, repeat = false) {
  canvas.dispatchEvent(new KeyboardEvent(type, {
    code: key.code, key: key.key, repeat, bubbles: true, cancelable: true,
  }));
}

function makeKey(canvas, [id, does, column, row, caption]) {
  const key = keys[id];
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'pad-key';
  button.dataset.key = id;
  button.textContent = caption ?? key.label;
  button.setAttribute('aria-label', caption ? `${caption} (${key.name}): ${does}`
                                            : `${key.name}: ${does}`);
  button.style.gridColumn = String(column);
  button.style.gridRow = String(row);

  let delay = null;
  let repeat = null;
  let pointerPress = false;
  let held = false;
  const release = () => {
    clearTimeout(delay);
    clearInterval(repeat);
    delay = repeat = null;
    button.classList.remove('pressed');
    if (held) {
      held = false;
      send(canvas, 'keyup', key);
    }
  };
  button.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) {
      return;
    }
    // Keeps the keyboard (focus) on the picture and stops the browser's own touch gestures.
    event.preventDefault();
    pointerPress = true;
    button.setPointerCapture?.(event.pointerId);
    release();
    button.classList.add('pressed');
    held = true;
    send(canvas, 'keydown', key);
    delay = setTimeout(() => {
      repeat = setInterval(() => send(canvas, 'keydown', key, true), repeatIntervalMs);
    }, repeatDelayMs);
  });
  for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) {
    button.addEventListener(end, release);
  }
  // A press by keyboard (Enter or space on the focused key) or by assistive technology; the
  // click that follows a pointer's press has sent its key already.
  button.addEventListener('click', (event) => {
    if (event.detail === 0 || !pointerPress) {
      send(canvas, 'keydown', key);
      send(canvas, 'keyup', key);
    }
    pointerPress = false;
  });
  button.addEventListener('contextmenu', (event) => event.preventDefault());
  return { button, release };
}

// Fills `container` with the pad of `program`; returns a function that lets go of held keys.
export function showPad(container, canvas, program) {
  container.replaceChildren();
  const made = [];
  for (const [title, group] of pads[program] ?? []) {
    const box = document.createElement('div');
    box.className = 'pad-group';
    box.setAttribute('role', 'group');
    box.setAttribute('aria-label', title);
    for (const entry of group) {
      const key = makeKey(canvas, entry);
      made.push(key);
      box.append(key.button);
    }
    container.append(box);
  }
  return () => made.forEach((key) => key.release());
}
