// The console between the page and the machine's worker: two rings of
// bytes in shared memory, keys towards the machine and output from it.
// Each ring holds its counters of bytes written and read (Int32, they wrap
// together) and its bytes; the reader waits with Atomics.wait, so the
// machine can block on a key as a CP/M console does.
export const ringSize = 4096;

export function makeRing() {
  return new SharedArrayBuffer(8 + ringSize);
}

export function ringViews(buffer) {
  return { counters: new Int32Array(buffer, 0, 2), bytes: new Uint8Array(buffer, 8, ringSize) };
}

// Writes what fits; returns the number of bytes written.
export function ringWrite(ring, data) {
  const { counters, bytes } = ring;
  const written = Atomics.load(counters, 0);
  const read = Atomics.load(counters, 1);
  const room = ringSize - ((written - read) | 0);
  const n = Math.min(room, data.length);
  for (let i = 0; i < n; i++) bytes[(written + i) & (ringSize - 1)] = data[i];
  Atomics.store(counters, 0, (written + n) | 0);
  Atomics.notify(counters, 0);
  return n;
}

// Takes every byte waiting.
export function ringRead(ring) {
  const { counters, bytes } = ring;
  const written = Atomics.load(counters, 0);
  const read = Atomics.load(counters, 1);
  const n = (written - read) | 0;
  const out = new Uint8Array(n);
  for (let i = 0; i < n; i++) out[i] = bytes[(read + i) & (ringSize - 1)];
  Atomics.store(counters, 1, written);
  Atomics.notify(counters, 1);
  return out;
}

// Takes one byte, waiting for it.
export function ringTake(ring) {
  const { counters, bytes } = ring;
  for (;;) {
    const written = Atomics.load(counters, 0);
    const read = Atomics.load(counters, 1);
    if (written !== read) {
      const c = bytes[read & (ringSize - 1)];
      Atomics.store(counters, 1, (read + 1) | 0);
      Atomics.notify(counters, 1);
      return c;
    }
    Atomics.wait(counters, 0, written);
  }
}

// Puts one byte, waiting for room.
export function ringPut(ring, c) {
  const { counters } = ring;
  for (;;) {
    const written = Atomics.load(counters, 0);
    const read = Atomics.load(counters, 1);
    if (((written - read) | 0) < ringSize) {
      ring.bytes[written & (ringSize - 1)] = c;
      Atomics.store(counters, 0, (written + 1) | 0);
      return;
    }
    Atomics.wait(counters, 1, read);
  }
}
