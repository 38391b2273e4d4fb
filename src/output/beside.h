// Work beside the compiler: a thread of its own takes the blocks of bytes
// the compiler hands it, in order, and may give bytes back, which the
// compiler receives on its own thread in the order they were given. The
// compiler fills one block while the thread works through those handed
// before; when every block is handed and not yet worked through, the
// compiler waits. Where no thread can be started (a WebAssembly build has
// none) start says so, and the caller does the work itself.
#pragma once

namespace quindle::beside {

// The most bytes room gives at once.
constexpr int room_capacity = 1024;

// consume runs on the thread, once for each handed block; receive runs on
// the compiler's thread, for each piece that consume gave back.
using Consumer = void (*)(const char* data, int size);
using Receiver = void (*)(const char* data, int size);

// Starts the thread; false when none can be started.
bool start(Consumer consume, Receiver receive);
inline bool running();

// Room for n bytes (at most room_capacity) at the end of the block being
// filled; commit(n) then counts them in. A full block is handed to the
// thread, and what it gave back meanwhile is received.
inline char* room(int n);
inline void commit(int n);

// Hands the block being filled, when it holds anything, to the thread at
// once: the compiler is about to do other work for a while, and the thread
// works through it meanwhile.
void hand_now();

// On the thread: bytes for the compiler's receiver.
void give_back(const char* data, int size);

// Hands the last block, waits until the thread has worked through every
// block and the compiler has received all it gave back, and ends the
// thread.
void stop();

// ---- What room, commit and running do in line ----------------------------
extern bool started;
extern char* fill_at;   // the end of what the block being filled holds
extern char* fill_end;  // the end of that block
void hand_over();

inline bool running() { return started; }

inline char* room(int n) {
    if (fill_end - fill_at < n) hand_over();
    return fill_at;
}

inline void commit(int n) { fill_at += n; }

}  // namespace quindle::beside
