// Demo links: `?program=cuberot&keys=Up*8%20Left*8&delay=300` starts a program and types the key
// script into it. The programs read and check the script themselves, so a bad one is reported in
// their own words.

// The demonstration the page's address asks for: { program, asked, keys, delay } (keys and
// delay may be null), or null when it names no program. `program` is the name in small
// letters, as the programs are called, `asked` as the address writes it.
export function requestedDemo(search) {
  const query = new URLSearchParams(search);
  const asked = query.get('program');
  if (asked === null) {
    return null;
  }
  return { program: asked.toLowerCase(), asked, keys: query.get('keys'),
           delay: query.get('delay') };
}

// A setting as the program's environment must hold it: the module copies each character's low
// byte, so text goes in as its UTF-8 bytes, one character each (ф as 0xD1 0x84, not 0x44).
export function environmentValue(text) {
  let bytes = '';
  for (const byte of new TextEncoder().encode(text)) {
    bytes += String.fromCharCode(byte);
  }
  return bytes;
}

// The address that plays `keys` in `program` from this page, spaces written as %20.
export function demoLink(base, program, keys, delay) {
  const url = new URL(base);
  url.hash = '';
  let search = `?program=${encodeURIComponent(program)}`;
  const script = keys.trim().split(/\s+/).filter(Boolean).join(' ');
  if (script !== '') {
    search += `&keys=${encodeURIComponent(script)}`;
  }
  if (delay !== null && delay !== undefined && delay !== '') {
    search += `&delay=${encodeURIComponent(delay)}`;
  }
  url.search = search;
  return url.href;
}

function ordinal(n) {
  const tens = n % 100;
  const suffix = tens >= 11 && tens <= 13 ? 'th' : ['th', 'st', 'nd', 'rd'][n % 10] ?? 'th';
  return `${n}${suffix}`;
}

// A quoted name as the programs write it, back to its text; bytes that are no UTF-8 stay \xNN.
function unquoted(text) {
  return text.replace(/\\(["\\])/g, '$1');
}

function sentence(text) {
  return /[.!?…]$/.test(text) ? text : `${text}.`;
}

// What a program's line on standard error says is wrong with a demo link's setting, as a
// sentence for the page, with the page's address without that setting to go on with:
// { sentence, without: { href, text } }, or null when the line is about something else.
export function linkProblem(line, base, program, demo) {
  const token = line.match(
    /"((?:[^"\\]|\\.)*)" at line \d+, column \d+ \(token (\d+)\) (.+)$/);
  const withoutKeys = { href: demoLink(base, program, '', null),
                        text: `Start ${program} without the link's keys` };
  if (line.includes('WIREBOX_KEYS') && token) {
    const [, text, number, what] = token;
    const word = `The ${ordinal(Number(number))} word of the link's keys`;
    return {
      sentence: sentence(`${word}, "${unquoted(text)}", ${what}`),
      without: withoutKeys,
    };
  }
  const delay = line.match(/WIREBOX_KEY_DELAY_MS is "((?:[^"\\]|\\.)*)"/);
  if (delay) {
    const range = line.match(/from (\d+) to (\d+)/);
    const wanted = range ? `a whole number of milliseconds from ${range[1]} to ${range[2]}`
                         : 'a whole number of milliseconds';
    return {
      sentence: `The link's delay, "${unquoted(delay[1])}", is not ${wanted}.`,
      without: { href: demoLink(base, program, demo.keys ?? '', null),
                 text: `Start ${program} with the link's keys at the usual pace` },
    };
  }
  const keys = line.match(/WIREBOX_KEYS[^:]*: (.+)$/);
  if (keys) {
    return { sentence: sentence(`The link's keys cannot be played: ${keys[1]}`),
             without: withoutKeys };
  }
  return null;
}
