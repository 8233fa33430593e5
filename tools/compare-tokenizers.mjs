// Checks that our tokenizer gives exactly what Prism's own gives: runs
// Prism.tokenize and tokenizeText from the same bundle in Node over every
// sample, the sample repeated, and generated texts of 50 to 200 KB in each
// grammar, and compares the token streams in full (types, aliases, nesting,
// every piece of text). Exits non-zero and shows the first difference of each
// text that differs.
//
//   node tools/compare-tokenizers.mjs <bundle.js> <samples-dir> [name...]

import { readFileSync, readdirSync } from 'node:fs';
import { join, parse } from 'node:path';
import vm from 'node:vm';

import { generatedText, seedOf } from './generated-texts.mjs';

const generatedSizes = [50000, 120000, 200000];
const repeatedSize = 30000;

// The sample again and again: every copy's strings, comments and unbalanced
// markers meet the next copy's, which makes Prism take in several pieces at
// once, and search again, many times over.
function repeatedSample(sample) {
    let text = '';
    while (text.length < repeatedSize)
        text += sample + '\n';
    return text;
}

function loadBundle(path) {
    const context = vm.createContext({});
    vm.runInContext(readFileSync(path, 'utf8'), context, { filename: path });
    vm.runInContext('globalThis.ourTokenize = tokenizeText;', context);
    return context;
}

function grammarOf(context, name) {
    return context.Prism.languages[name];
}

// A token stream written out in full; tokens as objects of their own fields.
function written(stream) {
    return JSON.stringify(stream, (key, value) =>
        value && typeof value === 'object' && !Array.isArray(value)
            ? { type: value.type, alias: value.alias, length: value.length, content: value.content }
            : value);
}

function firstDifference(expected, actual) {
    let at = 0;
    while (at < expected.length && expected[at] === actual[at])
        ++at;
    const from = Math.max(0, at - 120);
    return `  Prism: …${expected.slice(from, at + 120)}…\n  ours:  …${actual.slice(from, at + 120)}…`;
}

function main(args) {
    if (args.length < 2) {
        console.error('usage: node tools/compare-tokenizers.mjs <bundle.js> <samples-dir> [name...]');
        return 2;
    }
    const [bundlePath, samplesDir, ...only] = args;
    const context = loadBundle(bundlePath);
    const files = readdirSync(samplesDir).filter(file => only.length === 0 || only.includes(parse(file).name)).sort();

    let texts = 0;
    let differing = 0;
    let prismTime = 0;
    let ourTime = 0;
    for (const file of files) {
        const name = parse(file).name;
        const grammar = grammarOf(context, name);
        const sample = readFileSync(join(samplesDir, file), 'utf8');
        const cases = [['sample', sample], [`sample repeated to ${repeatedSize}`, repeatedSample(sample)]];
        generatedSizes.forEach((size, round) =>
            cases.push([`generated ${size} (seed ${seedOf(name, round)})`, generatedText(sample, seedOf(name, round), size)]));

        for (const [label, text] of cases) {
            // Prism first: tokenizing changes some grammars once (greedy
            // patterns made global, `rest` merged), the same for both.
            let started = performance.now();
            const expected = written(context.Prism.tokenize(text, grammar));
            prismTime += performance.now() - started;
            started = performance.now();
            const actual = written(context.ourTokenize(text, grammar));
            ourTime += performance.now() - started;
            ++texts;
            if (expected !== actual) {
                ++differing;
                console.error(`${name}, ${label}: the token streams differ\n${firstDifference(expected, actual)}`);
            }
        }
    }
    console.log(`${texts} texts in ${files.length} grammars, ${differing} differ `
                + `(Prism ${prismTime.toFixed(0)} ms, ours ${ourTime.toFixed(0)} ms)`);
    return differing === 0 && texts > 0 ? 0 : 1;
}

process.exitCode = main(process.argv.slice(2));
