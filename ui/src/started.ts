// The first module the entry evaluates. Its mark tells the entry document's fallback
// (`#load-failure` in index.html) that the interface's code loaded and runs; without it, when the
// page has loaded, the document shows that the interface could not load and offers a reload.
declare global {
  interface Window {
    __VANTORO_STARTED__?: boolean;
  }
}

window.__VANTORO_STARTED__ = true;

export {};
