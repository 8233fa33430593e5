// Tokenises every sample file with the highlighting bundle evaluated in Node,
// giving the reference spans that Qt's engine must reproduce; then, for each
// sample, a generated text of its grammar some 30 KB long (see
// generated-texts.mjs), whose text goes into the output with its spans.
//
//   node tools/node-tokens.mjs <bundle.js> <samples-dir> <out.json>
//
// Each file "<grammar>.<ext>" is tokenised with aeTokens(grammar, grammar,
// text); "objectivecpp.txt" uses the id "objectivecpp" with the grammar
// "objectivec", as the catalogue record does. The text is the file's UTF-8
// content, unchanged. The output maps each file name to its spans.

import { readFileSync, readdirSync, writeFileSync, statSync } from 'node:fs';
import { join, parse } from 'node:path';
import vm from 'node:vm';

import { generatedText, seedOf } from './generated-texts.mjs';

const generatedSize = 30000;
const generatedRound = 7;

function loadBundle(path) {
    const context = vm.createContext({});
    vm.runInContext(readFileSync(path, 'utf8'), context, { filename: '' });
    if (typeof context.aeTokens !== 'function')
        throw new Error(`${path} does not define aeTokens`);
    return context.aeTokens;
}

function idAndGrammar(fileName) {
    const { name } = parse(fileName);
    return name === 'objectivecpp' ? ['objectivecpp', 'objectivec'] : [name, name];
}

function main(args) {
    if (args.length !== 3) {
        console.error('usage: node tools/node-tokens.mjs <bundle.js> <samples-dir> <out.json>');
        return 2;
    }
    const [bundlePath, samplesDir, outputPath] = args;
    const aeTokens = loadBundle(bundlePath);
    const files = readdirSync(samplesDir)
        .filter(file => statSync(join(samplesDir, file)).isFile())
        .sort();
    const spansOf = (file, text) => {
        const [id, grammar] = idAndGrammar(file);
        const spans = aeTokens(id, grammar, text);
        if (!Array.isArray(spans))
            throw new Error(`aeTokens gave no array for ${file}`);
        return JSON.stringify(Array.from(spans, span => Array.from(span)));
    };
    const lines = files.map(file => {
        const sample = readFileSync(join(samplesDir, file), 'utf8');
        const text = generatedText(sample, seedOf(parse(file).name, generatedRound), generatedSize);
        return `${JSON.stringify(file)}: ${spansOf(file, sample)},\n`
               + `${JSON.stringify('generated/' + file)}: {"text": ${JSON.stringify(text)}, "spans": ${spansOf(file, text)}}`;
    });
    writeFileSync(outputPath, `{\n${lines.join(',\n')}\n}\n`);
    return 0;
}

process.exitCode = main(process.argv.slice(2));
