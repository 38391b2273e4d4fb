// asm80 for the page, as a classic script of its own: asm80's modules set
// global names without declaring them, which a module's strict code
// forbids. The script leaves assemble() as globalThis.quindleAssemble.
import { assemble } from './assemble.mjs';

globalThis.quindleAssemble = assemble;
