// The page side of the browser display, part of every program's module: shows the picture in
// Module.canvas and hands the canvas's key events to getch.
Module.wireboxScreen = (function () {
  var width = 640;
  var height = 350;
  // As in display.cpp.
  var extendedBit = 0x100;
  var programStopped = -2;
  var timedOut = -3;
  var modifierCtrl = 1;
  var modifierAlt = 2;
  var modifierMeta = 4;
  var modifierShift = 8;
  // Key presses not yet read: what is typed while the program is busy between two key waits.
  // Not capped, since no key may be lost.

  var canvas = null;
  var context = null;
  var source = null;
  var sourceContext = null;
  var image = null;
  var resizeObserver = null;
  var queue = [];
  var waiter = null;
  var running = false;
  var opened = false;
  var keptPicture = null;
  // Standard output's own operations while the console takes its writes.
  var printOps = null;
  // How often the program has waited for a key, on the canvas as data-key-waits: a script that
  // types can tell when the picture for its last key is complete.
  var keyWaits = 0;

  function stackString(text) {
    var size = lengthBytesUTF8(text) + 1;
    var pointer = stackAlloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
  }

  function translate(event) {
    var modifiers = (event.ctrlKey ? modifierCtrl : 0) | (event.altKey ? modifierAlt : 0) |
                    (event.metaKey ? modifierMeta : 0) | (event.shiftKey ? modifierShift : 0);
    var stack = stackSave();
    try {
      return Module['_wirebox_browser_key'](stackString(event.code), stackString(event.key),
                                            modifiers);
    } finally {
      stackRestore(stack);
    }
  }

  // Whole-number scaling without smoothing keeps every pixel sharp; the browser then brings the
  // canvas to the 4:3 box that the page's style gives it.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var scaleX = Math.max(1, Math.round(canvas.clientWidth * ratio / width));
    var scaleY = Math.max(1, Math.round(canvas.clientHeight * ratio / height));
    if (canvas.width !== width * scaleX || canvas.height !== height * scaleY) {
      canvas.width = width * scaleX;
      canvas.height = height * scaleY;
    }
    draw();
  }

  function draw() {
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0, canvas.width, canvas.height);
  }

  function toggleFullScreen() {
    var target = Module['fullScreenElement'] || canvas;
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (target.requestFullscreen) {
      target.requestFullscreen().catch(function () {});
    }
  }

  function onKeyDown(event) {
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      toggleFullScreen();
      return;
    }
    if (!running) {
      return;
    }
    var code = translate(event);
    if (code < 0) {
      return;
    }
    event.preventDefault();
    if (waiter) {
      var wake = waiter;
      waiter = null;
      wake(code);
    } else {
      queue.push(code);
    }
  }

  function readPicture(path) {
    var bytes = FS.readFile(path);
    FS.unlink(path);
    return bytes;
  }

  // The program writes its PNG files with stored (uncompressed) data; the browser's own deflate
  // compresses them here, the same pixels and chunks in a file a hundred times smaller.
  var crcTable = null;

  function crc32(bytes) {
    if (!crcTable) {
      crcTable = new Uint32Array(256);
      for (var n = 0; n < 256; ++n) {
        var c = n;
        for (var k = 0; k < 8; ++k) {
          c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        }
        crcTable[n] = c >>> 0;
      }
    }
    var crc = 0xffffffff;
    for (var i = 0; i < bytes.length; ++i) {
      crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    }
    return (crc ^ 0xffffffff) >>> 0;
  }

  function through(bytes, transform) {
    return new Response(new Blob([bytes]).stream().pipeThrough(transform)).arrayBuffer()
      .then(function (buffer) { return new Uint8Array(buffer); });
  }

  function chunk(type, data) {
    var out = new Uint8Array(12 + data.length);
    var view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (var i = 0; i < 4; ++i) {
      out[4 + i] = type.charCodeAt(i);
    }
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  }

  // The same PNG file with its image data compressed again; every other chunk as it was.
  async function compressedPng(png) {
    var view = new DataView(png.buffer, png.byteOffset, png.byteLength);
    var before = [png.subarray(0, 8)];
    var after = [];
    var data = [];
    for (var at = 8; at < png.length;) {
      var length = view.getUint32(at);
      var type = String.fromCharCode.apply(null, png.subarray(at + 4, at + 8));
      var whole = png.subarray(at, at + 12 + length);
      if (type === 'IDAT') {
        data.push(png.subarray(at + 8, at + 8 + length));
      } else {
        (data.length ? after : before).push(whole);
      }
      at += 12 + length;
    }
    var raw = await through(new Blob(data), new DecompressionStream('deflate'));
    var parts = before.concat([chunk('IDAT', await through(raw, new CompressionStream('deflate')))],
                               after);
    return new Uint8Array(await new Blob(parts).arrayBuffer());
  }

  return {
    open: function () {
      canvas = Module['canvas'];
      context = canvas && canvas.getContext('2d');
      if (!context) {
        return false;
      }
      source = document.createElement('canvas');
      source.width = width;
      source.height = height;
      sourceContext = source.getContext('2d');
      image = sourceContext.createImageData(width, height);
      canvas.addEventListener('keydown', onKeyDown);
      resizeObserver = new ResizeObserver(fit);
      resizeObserver.observe(canvas);
      running = true;
      opened = true;
      keptPicture = null;
      keyWaits = 0;
      delete canvas.dataset.keyWaits;
      // The page decides what to bring into view.
      canvas.focus({ preventScroll: true });
      return true;
    },

    present: function (rgba) {
      image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
      sourceContext.putImageData(image, 0, 0);
      fit();
    },

    // The console's visible text, each time it changes, for the page to show and read out.
    consoleText: function (text) {
      if (typeof Module['onConsoleText'] === 'function') {
        Module['onConsoleText'](text);
      }
    },

    // `timeoutMs` of -1 waits for a key however long; otherwise the promise gives timedOut once
    // that time passed without one (a key script types its next key then).
    nextKey: function (timeoutMs) {
      canvas.dataset.keyWaits = String(++keyWaits);
      if (!running) {
        return Promise.resolve(programStopped);
      }
      if (queue.length > 0) {
        return Promise.resolve(queue.shift());
      }
      return new Promise(function (resolve) {
        var timer = null;
        waiter = function (code) {
          if (timer !== null) {
            clearTimeout(timer);
          }
          resolve(code);
        };
        if (timeoutMs >= 0) {
          timer = setTimeout(function () {
            waiter = null;
            resolve(timedOut);
          }, timeoutMs);
        }
      });
    },

    close: function (picturePath) {
      running = false;
      queue = [];
      canvas.removeEventListener('keydown', onKeyDown);
      resizeObserver.disconnect();
      keptPicture = picturePath ? readPicture(picturePath) : null;
    },

    // While `capture` holds, what the program writes to standard output goes to its console
    // (output_capture.cpp) instead of the page's print.
    captureOutput: function (capture) {
      var stream = FS.getStream(1);
      if (capture && stream && !printOps) {
        printOps = stream.stream_ops;
        stream.stream_ops = Object.assign({}, printOps, {
          write: function (stream, buffer, offset, length, position) {
            if (buffer !== HEAP8) {
              return printOps.write(stream, buffer, offset, length, position);
            }
            Module['_wirebox_browser_console_write'](offset, length);
            return length;
          },
        });
      } else if (!capture && stream && printOps) {
        stream.stream_ops = printOps;
        printOps = null;
      }
    },

    // Whether the program got as far as opening the screen.
    opened: function () {
      return opened;
    },

    // Ends the program at its key wait, as closing the window does.
    stop: function () {
      running = false;
      if (waiter) {
        var wake = waiter;
        waiter = null;
        wake(programStopped);
      }
    },

    // Whether there is a picture to save.
    hasPicture: function () {
      return running || keptPicture !== null;
    },

    // A promise of the shown picture as a PNG file's bytes, or of null.
    picture: function () {
      var png = keptPicture;
      if (running) {
        png = Module['_wirebox_browser_save_picture']() ? readPicture('/picture.png') : null;
      }
      if (!png) {
        return Promise.resolve(null);
      }
      // A browser without compression streams gets the file as the program wrote it.
      return typeof CompressionStream === 'function' ? compressedPng(png) : Promise.resolve(png);
    },
  };
})();
