// Makes the page work offline and installable through its service worker. A new build's worker
// takes over only while no program has been started on this page, and the page then reloads
// itself, so that a page and the programs it starts always come from the same build.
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

// After the page itself has loaded, so that the offline copy does not hold it up.
if ('serviceWorker' in navigator) {
  window.addEventListener('load', () => {
    register().catch((error) => console.warn(`wirebox: no offline copy: ${error}`));
  });
}
