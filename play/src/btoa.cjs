// The npm package btoa that asm80 requires is for Node (it uses Buffer);
// the page gives it the browser's own btoa.
module.exports = (text) => globalThis.btoa(text);
