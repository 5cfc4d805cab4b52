// The page's sound: an audio worklet that plays what the program queues, in order,
// once told to start; it counts what it has played and how often it found nothing
// to play. web/page.js loads it from beside itself, or, in the page in one file,
// from the copy written into the page.
'use strict';

class QuibSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;
    this.playing = false;
    this.held = false;  // paused: silence, and nothing counted as played
    this.played = 0;
    this.dryOuts = 0;
    this.dry = false;
    this.unreported = 0;
    this.tail = null;   // at a seek: what was about to play, fading out
    this.fadeIn = 0;    // frames of what comes after a seek still fading in
    this.refilling = false;
    this.port.onmessage = (event) => {
      if (event.data.type === 'sound') {
        this.chunks.push(event.data);
        this.refilling = false;
      } else if (event.data.type === 'start') {
        this.playing = true;
      } else if (event.data.type === 'cut') {
        this.cut();
      } else if (event.data.type === 'hold') {
        this.held = event.data.held;
      } else if (event.data.type === 'stop') {
        this.stop();
      }
    };
  }
  // The next few milliseconds fade to silence; the rest is dropped.
  cut() {
    const FADE = Math.round(sampleRate * 0.005);
    const left = new Float32Array(FADE), right = new Float32Array(FADE);
    let n = 0;
    for (const chunk of this.chunks) {
      for (let i = chunk === this.chunks[0] ? this.offset : 0; i < chunk.left.length && n < FADE; i++, n++) {
        const gain = (FADE - n) / FADE;
        left[n] = chunk.left[i] * gain;
        right[n] = chunk.right[i] * gain;
      }
      if (n === FADE) break;
    }
    this.tail = { left: left.subarray(0, n), right: right.subarray(0, n), at: 0 };
    this.chunks = [];
    this.offset = 0;
    this.fadeIn = FADE;
    this.refilling = true;
  }
  // Nothing more is played until the next start; what is queued is dropped.
  stop() {
    this.cut();
    this.playing = false;
    this.refilling = false;
  }
  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const n = left.length;
    let i = 0;
    if (this.tail !== null) {
      for (; i < n && this.tail.at < this.tail.left.length; i++, this.tail.at++) {
        left[i] = this.tail.left[this.tail.at];
        right[i] = this.tail.right[this.tail.at];
      }
      if (this.tail.at === this.tail.left.length) this.tail = null;
    }
    const fadeFrom = i;
    if (this.playing && !this.held) {
      while (i < n && this.chunks.length > 0) {
        const chunk = this.chunks[0];
        const take = Math.min(n - i, chunk.left.length - this.offset);
        left.set(chunk.left.subarray(this.offset, this.offset + take), i);
        right.set(chunk.right.subarray(this.offset, this.offset + take), i);
        i += take;
        this.offset += take;
        this.played += take;
        if (this.offset === chunk.left.length) {
          this.chunks.shift();
          this.offset = 0;
        }
      }
      if (i < n && !this.dry && !this.refilling) this.dryOuts++;
      this.dry = i < n;
      const FADE = Math.round(sampleRate * 0.005);
      for (let k = fadeFrom; k < i && this.fadeIn > 0; k++, this.fadeIn--) {
        const gain = (FADE - this.fadeIn) / FADE;
        left[k] *= gain;
        right[k] *= gain;
      }
    }
    left.fill(0, i);
    right.fill(0, i);
    this.unreported += n;
    if (this.unreported >= 512) {
      this.unreported = 0;
      this.port.postMessage({ played: this.played, dryOuts: this.dryOuts, time: currentTime });
    }
    return true;
  }
}
registerProcessor('quib-sound', QuibSound);
