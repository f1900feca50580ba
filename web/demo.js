// Demo links: `?program=cuberot&keys=Up*8%20Left*8&delay=300` starts a program and types the key
// script into it. The programs read and check the script themselves, so a bad one is reported in
// their own words.

// The demonstration the page's address asks for: { program, keys, delay } (keys and delay may
// be null), or null when it names no program.
export function requestedDemo(search) {
  const query = new URLSearchParams(search);
  const program = query.get('program');
  if (program === null) {
    return null;
  }
  return { program, keys: query.get('keys'), delay: query.get('delay') };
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
