// Generated texts for the tokenizer checks: larger texts of a grammar's own
// kind, made from its highlighting sample. Each is reproducible from its
// seed, so a failure can be replayed.
//
// A text is built from the sample's lines: single lines and runs of lines in
// random order, lines with a character dropped or a bracket, quote or
// comment marker slipped in, long lines of the sample's words without a line
// break (which leave long stretches untaken by tokens), and words glued
// together with little or nothing between them (so that stretches begin
// right after a token, in the middle of what could be a word). No piece is
// made to be hostile; hostile texts are tested elsewhere.

// A small, fast generator of reproducible pseudo-random numbers (mulberry32).
export function randomNumbers(seed) {
    let state = seed >>> 0;
    return function next(limit) {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        const value = ((t ^ (t >>> 14)) >>> 0) / 4294967296;
        return Math.floor(value * limit);
    };
}

// A seed made from a name, so that each grammar gets texts of its own.
export function seedOf(name, round) {
    let hash = 2166136261 ^ round;
    for (let i = 0; i < name.length; ++i)
        hash = Math.imul(hash ^ name.charCodeAt(i), 16777619);
    return hash >>> 0;
}

const glue = ['', '', '', '.', ',', '"', "'", '(', ')', '-', ':', ' '];
const slipped = ['(', ')', '{', '}', '[', ']', '"', "'", '`', '/*', '*/', '//', '#', '<', '>', '\\', ';', ' ', '\t'];

export function generatedText(sample, seed, size) {
    const next = randomNumbers(seed);
    const lines = sample.split('\n');
    const words = sample.split(/\s+/).filter(word => word.length > 0);
    const pieces = [];
    let length = 0;
    while (length < size) {
        const choice = next(20);
        let piece;
        if (choice < 10) {
            piece = lines[next(lines.length)] + '\n';
        } else if (choice < 14) {
            const first = next(lines.length);
            piece = lines.slice(first, first + 2 + next(12)).join('\n') + '\n';
        } else if (choice < 18) {
            const line = lines[next(lines.length)];
            const at = next(line.length + 1);
            piece = (next(2) ? line.slice(0, at) + slipped[next(slipped.length)] + line.slice(at)
                             : line.slice(0, at) + line.slice(at + 1)) + '\n';
        } else if (choice < 19) {
            const count = 20 + next(120);
            const chosen = [];
            for (let i = 0; i < count && words.length > 0; ++i)
                chosen.push(words[next(words.length)]);
            piece = chosen.join(' ') + '\n';
        } else {
            piece = '';
            for (let count = 10 + next(60); count > 0 && words.length > 0; --count)
                piece += words[next(words.length)] + glue[next(glue.length)];
            piece += '\n';
        }
        pieces.push(piece);
        length += piece.length;
    }
    return pieces.join('');
}
