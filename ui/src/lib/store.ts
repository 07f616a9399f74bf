// Durable storage of the interface: the shell's key-value store in desktop mode, local storage
// (same keys, JSON-encoded) in a browser. Failures reach the caller.
export { storeDelete, storeGet, storeSet } from "./bridge";
