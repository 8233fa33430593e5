// Runs after Prism, before the tokenizer that uses it (tokenizer.js).
//
// The tokenizer runs a pattern on a stretch of the text without cutting the
// stretch out: it searches a longer string that ends where the stretch ends,
// from the stretch's first position on. The pattern then behaves exactly as
// on the stretch itself, except for the assertions that look at the
// character before a position (^, \b and \B, and lookbehinds) when they are
// tested at the stretch's first position: the stretch has no character
// before it, the longer string has one.
//
// headPattern(source, flags) gives the source of a pattern that, tried at
// the first position only, gives the very same match as the original tried
// at the start of the stretch:
//   { source: null }    the original can be tried there as it is
//   { source: "..." }   try this one there instead
//   { unsupported: why } the pattern has to run on a cut-out stretch
// Every later position is searched with the original.
//
// Assertions met at the first position are replaced by what they mean at
// the start of a text: ^ always holds, \b holds before a word character and
// \B before anything else. Where the same assertion can be met both at the
// first position and after something was consumed, whatever comes before it
// is spelled out as alternatives, in the order the original tries them, so
// that each copy of the assertion is met in one way only.
var headPattern = (function () {
    'use strict';

    // The longest head pattern we accept, as a multiple of the original.
    var maximumGrowth = 8;

    function Unsupported(why) {
        this.why = why;
    }

    // ---- Reading a pattern into a tree -------------------------------------

    // Node kinds: 'char' (anything that consumes exactly one character:
    // literal, escape, class, dot), 'never' (the empty class), 'assert'
    // (^ $ \b \B), 'backref', 'group' (capturing or not), 'look' (lookahead
    // or lookbehind). Any node but an assertion may carry a quantifier.
    function Parser(source, unicode) {
        this.source = source;
        this.unicode = unicode;
        this.index = 0;
        this.groupCount = countGroups(source);
        this.hasNamedGroups = /\(\?<[^=!]/.test(source);
    }

    function countGroups(source) {
        var count = 0;
        var inClass = false;
        for (var i = 0; i < source.length; ++i) {
            var c = source.charAt(i);
            if (c === '\\')
                ++i;
            else if (inClass)
                inClass = c !== ']';
            else if (c === '[')
                inClass = true;
            else if (c === '(' && (source.charAt(i + 1) !== '?'
                     || (source.charAt(i + 2) === '<' && '=!'.indexOf(source.charAt(i + 3)) < 0)))
                ++count;
        }
        return count;
    }

    Parser.prototype.peek = function (offset) {
        return this.source.charAt(this.index + (offset || 0));
    };

    Parser.prototype.rest = function () {
        return this.source.slice(this.index);
    };

    Parser.prototype.expect = function (c) {
        if (this.peek() !== c)
            throw new Unsupported('expected ' + c + ' at ' + this.index);
        ++this.index;
    };

    // An alternation: a list of sequences, each a list of nodes.
    Parser.prototype.alternatives = function () {
        var list = [this.sequence()];
        while (this.peek() === '|') {
            ++this.index;
            list.push(this.sequence());
        }
        return list;
    };

    Parser.prototype.sequence = function () {
        var nodes = [];
        while (this.index < this.source.length && this.peek() !== '|' && this.peek() !== ')')
            nodes.push(this.term());
        return nodes;
    };

    Parser.prototype.term = function () {
        var start = this.index;
        var c = this.peek();
        if (c === '^' || c === '$') {
            ++this.index;
            return { kind: 'assert', text: c };
        }
        if (c === '\\' && (this.peek(1) === 'b' || this.peek(1) === 'B')) {
            this.index += 2;
            return { kind: 'assert', text: this.source.slice(start, this.index) };
        }
        var node = this.atom();
        node.text = this.source.slice(start, this.index);
        var quantifierStart = this.index;
        var quantifier = this.quantifier();
        if (quantifier) {
            quantifier.text = this.source.slice(quantifierStart, this.index);
            node.quantifier = quantifier;
        }
        return node;
    };

    Parser.prototype.quantifier = function () {
        var c = this.peek();
        var min, max;
        if (c === '*') {
            min = 0; max = Infinity; ++this.index;
        } else if (c === '+') {
            min = 1; max = Infinity; ++this.index;
        } else if (c === '?') {
            min = 0; max = 1; ++this.index;
        } else if (c === '{') {
            var braced = /^\{(\d+)(,(\d*))?\}/.exec(this.rest());
            if (!braced)
                return null;
            min = Number(braced[1]);
            max = braced[2] === undefined ? min : braced[3] === '' ? Infinity : Number(braced[3]);
            this.index += braced[0].length;
        } else {
            return null;
        }
        var lazy = this.peek() === '?';
        if (lazy)
            ++this.index;
        return { min: min, max: max, lazy: lazy };
    };

    Parser.prototype.atom = function () {
        var c = this.peek();
        if (c === '(')
            return this.group();
        if (c === '[')
            return this.characterClass();
        if (c === '\\')
            return this.escape();
        if (c === ')' || c === '*' || c === '+' || c === '?')
            throw new Unsupported('unexpected ' + c + ' at ' + this.index);
        ++this.index;
        return { kind: 'char' };
    };

    Parser.prototype.group = function () {
        var start = this.index;
        ++this.index;
        var node = { kind: 'group', capturing: true };
        if (this.peek() === '?') {
            var next = this.peek(1);
            if (next === ':') {
                node.capturing = false;
                this.index += 2;
            } else if (next === '=' || next === '!') {
                node = { kind: 'look', behind: false };
                this.index += 2;
            } else if (next === '<' && (this.peek(2) === '=' || this.peek(2) === '!')) {
                node = { kind: 'look', behind: true };
                this.index += 3;
            } else if (next === '<') {
                var name = /^\?<[^>]+>/.exec(this.rest());
                if (!name)
                    throw new Unsupported('group name at ' + this.index);
                this.index += name[0].length;
            } else {
                throw new Unsupported('group kind at ' + this.index);
            }
        }
        node.open = this.source.slice(start, this.index);
        node.body = this.alternatives();
        this.expect(')');
        return node;
    };

    Parser.prototype.characterClass = function () {
        ++this.index;
        var negated = this.peek() === '^';
        if (negated)
            ++this.index;
        var empty = this.peek() === ']';
        while (this.index < this.source.length && this.peek() !== ']') {
            if (this.peek() === '\\')
                ++this.index;
            ++this.index;
        }
        this.expect(']');
        return { kind: empty && !negated ? 'never' : 'char' };
    };

    Parser.prototype.escape = function () {
        ++this.index;
        var c = this.peek();
        if (c === '')
            throw new Unsupported('trailing backslash');
        if (c >= '1' && c <= '9') {
            var digits = /^\d+/.exec(this.rest())[0];
            if (Number(digits) <= this.groupCount) {
                this.index += digits.length;
                return { kind: 'backref' };
            }
            if (this.unicode)
                throw new Unsupported('backreference to a missing group');
        }
        if (c === 'k' && (this.unicode || this.hasNamedGroups)) {
            var reference = /^k<[^>]+>/.exec(this.rest());
            if (!reference)
                throw new Unsupported('named reference');
            this.index += reference[0].length;
            return { kind: 'backref' };
        }
        ++this.index;
        if ((c === 'u' || c === 'p' || c === 'P') && this.unicode && this.peek() === '{') {
            var braces = /^\{[^}]*\}/.exec(this.rest());
            if (!braces)
                throw new Unsupported('braced escape');
            this.index += braces[0].length;
        }
        // The digits of \x41, \u0041 or an octal escape read as characters of
        // their own: consuming atoms like the escape, so the answer is the same.
        return { kind: 'char' };
    };

    // ---- What a node can match ---------------------------------------------

    function sequenceCanBeEmpty(nodes) {
        for (var i = 0; i < nodes.length; ++i) {
            if (!canBeEmpty(nodes[i]))
                return false;
        }
        return true;
    }

    function alternativesCanBeEmpty(list) {
        for (var i = 0; i < list.length; ++i) {
            if (sequenceCanBeEmpty(list[i]))
                return true;
        }
        return false;
    }

    function bareCanBeEmpty(node) {
        switch (node.kind) {
        case 'char':
        case 'never':
            return false;
        case 'group':
            return alternativesCanBeEmpty(node.body);
        default: // assertions, lookarounds and backreferences
            return true;
        }
    }

    function canBeEmpty(node) {
        return (node.quantifier && node.quantifier.min === 0) || bareCanBeEmpty(node);
    }

    function hasCaptures(nodes) {
        for (var i = 0; i < nodes.length; ++i) {
            var node = nodes[i];
            if (node.kind === 'group' && node.capturing)
                return true;
            if ((node.kind === 'group' || node.kind === 'look') && node.body.some(hasCaptures))
                return true;
        }
        return false;
    }

    // Whether an assertion that looks back can be met at the first position
    // anywhere inside the nodes, entered at the first position.
    function looksBackFirst(nodes) {
        for (var i = 0; i < nodes.length; ++i) {
            var node = nodes[i];
            if (node.kind === 'assert' && node.text !== '$')
                return true;
            if (node.kind === 'look' && (node.behind || node.body.some(looksBackFirst)))
                return true;
            if (node.kind === 'group' && node.body.some(looksBackFirst))
                return true;
            if (!canBeEmpty(node))
                return false;
        }
        return false;
    }

    function anyLookbehind(nodes) {
        return nodes.some(function (node) {
            return node.kind === 'look' && (node.behind || node.body.some(anyLookbehind))
                   || node.kind === 'group' && node.body.some(anyLookbehind);
        });
    }

    // ---- Writing the head pattern ------------------------------------------

    function textOf(nodes) {
        var text = '';
        for (var i = 0; i < nodes.length; ++i)
            text += nodeText(nodes[i]);
        return text;
    }

    function nodeText(node) {
        return node.text + (node.quantifier ? node.quantifier.text : '');
    }

    var atStart = { '^': '(?:)', '\\b': '(?=\\w)', '\\B': '(?!\\w)', '$': '$' };

    // The nodes as they behave when entered at the first position.
    function head(nodes) {
        var text = '';
        for (var i = 0; i < nodes.length; ++i) {
            var node = nodes[i];
            var rest = nodes.slice(i + 1);
            switch (node.kind) {
            case 'assert':
                text += atStart[node.text];
                break;
            case 'backref':
                // Every group before it took nothing, so it takes nothing too.
                text += nodeText(node);
                break;
            case 'look':
                if (node.behind)
                    throw new Unsupported('lookbehind');
                text += node.open + node.body.map(head).join('|') + ')' + (node.quantifier ? node.quantifier.text : '');
                break;
            case 'group':
                return text + groupHead(node, rest);
            default: // a character, or the empty class
                if (node.quantifier && node.quantifier.min === 0)
                    return text + optional(node, rest);
                return text + nodeText(node) + textOf(rest);
            }
        }
        return text;
    }

    function stripQuantifier(node) {
        var copy = {};
        for (var key in node) {
            if (key !== 'quantifier')
                copy[key] = node[key];
        }
        return copy;
    }

    function withQuantifier(node, min, max, lazy) {
        var copy = stripQuantifier(node);
        if (min === 1 && max === 1)
            return copy;
        var text = max === Infinity ? (min === 0 ? '*' : min === 1 ? '+' : '{' + min + ',}')
                                    : (min === 0 && max === 1 ? '?' : '{' + min + ',' + max + '}');
        copy.quantifier = { min: min, max: max, lazy: lazy, text: text + (lazy ? '?' : '') };
        return copy;
    }

    // X? X* X{0,n} and their lazy forms: either X at least once or nothing,
    // in the order the quantifier tries them.
    function optional(node, rest) {
        var q = node.quantifier;
        if (q.max === 0)
            return nodeText(node) + head(rest);
        if (bareCanBeEmpty(node))
            throw new Unsupported('optional part that can be empty');
        var once = withQuantifier(node, 1, q.max, q.lazy);
        var choice = { kind: 'group', capturing: false, open: '(?:', body: q.lazy ? [[], [once]] : [[once], []] };
        return groupHead(choice, rest);
    }

    // A group entered at the first position, followed by the rest.
    function groupHead(node, rest) {
        var q = node.quantifier;
        if (q && q.min === 0)
            return optional(node, rest);
        if (q && q.max !== 1) {
            if (bareCanBeEmpty(node))
                throw new Unsupported('repeated group that can be empty');
            if (!node.body.some(looksBackFirst))
                return nodeText(node) + textOf(rest);
            // The first round runs at the first position, the others later.
            if (hasCaptures([node]))
                throw new Unsupported('repeated capturing group that looks back');
            var more = withQuantifier(node, q.min - 1, q.max - 1, q.lazy);
            return groupHead(stripQuantifier(node), [more].concat(rest));
        }
        var close = ')' + (q ? q.text : '');
        if (!alternativesCanBeEmpty(node.body)) {
            // Every way through the group consumes something, so what
            // follows it is never met at the first position.
            return node.open + node.body.map(head).join('|') + close + textOf(rest);
        }
        // Some way through the group takes nothing, so what follows can be
        // met at the first position too: it goes into each alternative.
        if (!node.capturing && (node.body.length === 1 || !hasCaptures(rest))) {
            return node.open + node.body.map(function (nodes) { return head(nodes.concat(rest)); }).join('|')
                   + close;
        }
        // A capturing group keeps what it captures: only the zero-width
        // nodes right after it may move inside.
        var moved = 0;
        while (moved < rest.length && isZeroWidth(rest[moved]))
            ++moved;
        var inside = rest.slice(0, moved);
        var after = rest.slice(moved);
        if (node.body.length > 1 && hasCaptures(inside))
            throw new Unsupported('captures in assertions after a group');
        if (looksBackFirst(after))
            throw new Unsupported('group that can be empty followed by a part that looks back');
        return node.open + node.body.map(function (nodes) { return head(nodes.concat(inside)); }).join('|')
               + close + textOf(after);
    }

    function isZeroWidth(node) {
        return node.kind === 'assert' || (node.kind === 'look' && !node.behind);
    }

    return function headPattern(source, flags) {
        var unicode = flags.indexOf('u') >= 0;
        // With both flags, which characters count as word characters is a
        // matter of engine detail; such a pattern runs on a cut-out stretch.
        if (unicode && flags.indexOf('i') >= 0)
            return { unsupported: 'unicode and ignore-case' };
        try {
            var parser = new Parser(source, unicode);
            var tree = parser.alternatives();
            if (parser.index !== source.length)
                throw new Unsupported('unbalanced parenthesis');
            if (tree.some(anyLookbehind))
                throw new Unsupported('lookbehind');
            if (!tree.some(looksBackFirst))
                return { source: null };
            var rewritten = tree.map(head).join('|');
            if (rewritten.length > maximumGrowth * Math.max(source.length, 16))
                throw new Unsupported('head pattern too long');
            return { source: rewritten };
        } catch (error) {
            if (error instanceof Unsupported)
                return { unsupported: error.why };
            throw error;
        }
    };
}());
