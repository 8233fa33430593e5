// Runs tests/stretch-search-check.js in Node against a highlighting bundle:
// the tokenizer's search of a long stretch must give what the search of the
// stretch cut out gives, for every pattern. Exits non-zero on any failure.
// (tst_bridge runs the same check in the editor's own engine.)
//
//   node tools/check-stretch-search.mjs <bundle.js> <stretch-search-check.js>

import { readFileSync } from 'node:fs';
import vm from 'node:vm';

function main(args) {
    if (args.length !== 2) {
        console.error('usage: node tools/check-stretch-search.mjs <bundle.js> <stretch-search-check.js>');
        return 2;
    }
    const context = vm.createContext({});
    vm.runInContext(readFileSync(args[0], 'utf8'), context, { filename: args[0] });
    vm.runInContext(readFileSync(args[1], 'utf8'), context, { filename: args[1] });
    const summary = vm.runInContext('checkStretchSearch(20261213)', context);
    for (const failure of summary.failures)
        console.error(failure);
    console.log(`${summary.patterns} patterns, ${summary.checks} checks, ${summary.matches} with a match, `
                + `${summary.failures.length} failed`);
    return summary.failures.length === 0 && summary.matches > 0 ? 0 : 1;
}

process.exitCode = main(process.argv.slice(2));
