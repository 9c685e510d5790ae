'use strict';
// The bytes of the files of one choice, read ahead of the file being
// prepared: a browser reads files much faster side by side than one after
// another. What is read ahead and not yet taken is bounded: at most
// BYTES_AHEAD by the largest file read so far (a file's size is not asked
// before: for a file on disk the browser looks it up there, one at a time),
// and never more than MOST_AHEAD files.

const BYTES_AHEAD = 64 * 2 ** 20;
const MOST_AHEAD = 64;

class ReadAhead {
  constructor(files) {
    this.files = files;
    this.reads = [];
    this.next = 0;     // the first file not asked for yet
    this.waiting = 0;  // files asked for and not yet taken
    // Until a file is read, taken to be large: only a few are asked for at first.
    this.largest = BYTES_AHEAD / 4;
    this.seen = false;
  }

  // Asks for more files while the bounds allow, and for the next one when
  // none is waiting.
  fill() {
    const room = Math.max(1, Math.min(MOST_AHEAD, Math.floor(BYTES_AHEAD / this.largest)));
    while (this.next < this.files.length && this.waiting < room) {
      const read = this.files[this.next++].arrayBuffer();
      read.then((bytes) => {
        this.largest = this.seen ? Math.max(this.largest, bytes.byteLength, 1) : Math.max(bytes.byteLength, 1);
        this.seen = true;
        this.fill();
      }, () => {});  // the taker reports the failure
      this.reads.push(read);
      ++this.waiting;
    }
  }

  // File i's bytes, or the reason they could not be read: the files are
  // taken in order, each once, or skipped.
  async take(i) {
    const read = this.skip(i);
    return new Uint8Array(await read);
  }

  // Lets file i's bytes go; returns their promise.
  skip(i) {
    this.fill();
    const read = this.reads[i];
    this.reads[i] = null;
    --this.waiting;
    this.fill();
    return read;
  }
}

// A function that shows its text in the busy line at the next frame, the
// latest of those given meanwhile, while `showing()` holds: a thousand small
// files are read faster than the page could redraw its words for each.
function sayOncePerFrame(showing) {
  let latest = null;
  return (text) => {
    if (latest === null) {
      requestAnimationFrame(() => {
        if (showing()) showBusy(latest);
        latest = null;
      });
    }
    latest = text;
  };
}
