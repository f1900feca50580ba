// Makes the page work offline and installable through its service worker. A new build's worker
// takes over only while no program has been started on this page, and the page then reloads
// itself, so that a page and the programs it starts always come from the same build.
//
// The first visit downloads the page and the program started, nothing more: once a program has
// started and the page is idle, the worker is asked to keep the rest of the site. When the copy
// is whole, the page's root element says so in data-offline="complete".
function idle() {
  return document.body.dataset.state === 'idle';
}

async function register() {
  const hadController = Boolean(navigator.serviceWorker.controller);
  const registration = await navigator.serviceWorker.register('service-worker.js');
  const offerTakeOver = (worker) => {
    if (worker && navigator.serviceWorker.controller && idle()) {
      worker.postMessage('take-over');
    }
  };
  offerTakeOver(registration.waiting);
  registration.addEventListener('updatefound', () => {
    const worker = registration.installing;
    worker.addEventListener('statechange', () => {
      if (worker.state === 'installed') {
        offerTakeOver(worker);
      }
    });
  });
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (hadController && idle()) {
      location.reload();
    }
  });
}

function whenIdle(work) {
  if ('requestIdleCallback' in window) {
    requestIdleCallback(work, { timeout: 5000 });
  } else {
    setTimeout(work, 1000);
  }
}

// Once, after the first program has started: the worker fetches what it does not have yet.
function keepEverythingOnceStarted() {
  const asked = new MutationObserver(() => {
    if (document.body.dataset.state !== 'running') {
      return;
    }
    asked.disconnect();
    whenIdle(async () => {
      const { active } = await navigator.serviceWorker.ready;
      active.postMessage('keep-everything');
    });
  });
  asked.observe(document.body, { attributes: true, attributeFilter: ['data-state'] });
  navigator.serviceWorker.addEventListener('message', (event) => {
    if (event.data && event.data.kept) {
      document.documentElement.dataset.offline = 'complete';
    } else if (event.data && event.data.missing) {
      console.warn(`wirebox: the offline copy lacks ${event.data.missing.join(', ')}`);
    }
  });
}

if ('serviceWorker' in navigator) {
  keepEverythingOnceStarted();
  // After the page itself has loaded, so that the offline copy does not hold it up.
  window.addEventListener('load', () => {
    register().catch((error) => console.warn(`wirebox: no offline copy: ${error}`));
  });
}
