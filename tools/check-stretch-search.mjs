// Runs a check of the tokenizer's search of a long stretch in Node against a
// highlighting bundle: the search must give what the search of the stretch
// cut out gives. The check script defines the function named on the command
// line, which takes a seed and returns a summary; tests/stretch-search-check.js
// (checkStretchSearch) tries every pattern of every grammar,
// tests/escape-table-check.js (checkEscapeTable) a table of escapes. Exits
// non-zero on any failure, or when Node does not accept a pattern of the check.
// (tst_bridge runs the same checks in the editor's own engine.)
//
//   node tools/check-stretch-search.mjs <bundle.js> <check.js> <function>

import { readFileSync } from 'node:fs';
import vm from 'node:vm';

function main(args) {
    if (args.length !== 3 || !/^[A-Za-z_]\w*$/.test(args[2])) {
        console.error('usage: node tools/check-stretch-search.mjs <bundle.js> <check.js> <function>');
        return 2;
    }
    const context = vm.createContext({});
    vm.runInContext(readFileSync(args[0], 'utf8'), context, { filename: args[0] });
    vm.runInContext(readFileSync(args[1], 'utf8'), context, { filename: args[1] });
    const summary = vm.runInContext(`${args[2]}(20261213)`, context);
    const rejected = summary.rejected || [];
    for (const failure of summary.failures)
        console.error(failure);
    for (const pattern of rejected)
        console.error(`Node does not accept ${pattern}`);
    const failedPatterns = summary.failed ? ` (${summary.failed.length} patterns)` : '';
    console.log(`${summary.patterns} patterns, ${summary.checks} checks, ${summary.matches} with a match, `
                + `${summary.failures.length} failed${failedPatterns}`);
    return summary.failures.length === 0 && rejected.length === 0 && summary.matches > 0 ? 0 : 1;
}

process.exitCode = main(process.argv.slice(2));
