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
    //
    // A node's text is what the head pattern writes for it, and it must mean
    // there what it meant in the original: the rewrite puts nodes beside
    // others they never stood next to (what follows a group goes into each
    // of its alternatives), and the head pattern has one group more. So a
    // node whose meaning hangs on what follows it or on the number of groups
    // (\x4 before a 1, \0 before a 7, \2 in a pattern of one group, a { that
    // digits and } could make a quantifier) is written in a form that does not.
    function Parser(source, unicode) {
        this.source = source;
        this.unicode = unicode;
        this.index = 0;
        var groups = scanGroups(source);
        this.groupCount = groups.count;
        this.hasNamedGroups = groups.named;
        // Lookarounds open around the current position, and whether a
        // capturing group has been read inside one.
        this.lookDepth = 0;
        this.capturedInLook = false;
    }

    // How many capturing groups a pattern has, and whether any has a name.
    function scanGroups(source) {
        var groups = { count: 0, named: false };
        var inClass = false;
        for (var i = 0; i < source.length; ++i) {
            var c = source.charAt(i);
            if (c === '\\') {
                ++i;
            } else if (inClass) {
                inClass = c !== ']';
            } else if (c === '[') {
                inClass = true;
            } else if (c === '(' && source.charAt(i + 1) !== '?') {
                ++groups.count;
            } else if (c === '(' && source.charAt(i + 2) === '<' && '=!'.indexOf(source.charAt(i + 3)) < 0) {
                ++groups.count;
                groups.named = true;
            }
        }
        return groups;
    }

    function isLeadSurrogate(code) {
        return code >= 0xd800 && code <= 0xdbff;
    }

    function isTrailSurrogate(code) {
        return code >= 0xdc00 && code <= 0xdfff;
    }

    function hexEscapeOf(code) {
        return '\\x' + (code < 16 ? '0' : '') + code.toString(16);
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
        var c = this.peek();
        if (c === '^' || c === '$') {
            ++this.index;
            return { kind: 'assert', text: c };
        }
        if (c === '\\' && (this.peek(1) === 'b' || this.peek(1) === 'B')) {
            this.index += 2;
            return { kind: 'assert', text: '\\' + this.peek(-1) };
        }
        var node = this.atom();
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
            return this.escape(false);
        if (c === ')' || c === '*' || c === '+' || c === '?')
            throw new Unsupported('unexpected ' + c + ' at ' + this.index);
        ++this.index;
        // Without the u flag a { that is no quantifier is a character.
        if (c === '{')
            return { kind: 'char', text: '\\{' };
        if (this.unicode && isLeadSurrogate(c.charCodeAt(0)) && isTrailSurrogate(this.source.charCodeAt(this.index))) {
            ++this.index;
            return { kind: 'char', text: c + this.peek(-1) };
        }
        if (this.unicode && (isLeadSurrogate(c.charCodeAt(0)) || isTrailSurrogate(c.charCodeAt(0))))
            return this.loneSurrogate(c);
        return { kind: 'char', text: c };
    };

    // With the u flag a lone surrogate must not pair up with one that the
    // rewrite puts next to it.
    Parser.prototype.loneSurrogate = function (text) {
        return { kind: 'char', text: '(?:' + text + ')' };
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
        if (node.kind === 'look')
            ++this.lookDepth;
        else if (node.capturing && this.lookDepth > 0)
            this.capturedInLook = true;
        node.body = this.alternatives();
        if (node.kind === 'look')
            --this.lookDepth;
        this.expect(')');
        node.text = node.open + node.body.map(textOf).join('|') + ')';
        return node;
    };

    // A class ends at its bracket and means the same wherever it stands, so
    // it is written as it is; its escapes are read whole only to find its end.
    Parser.prototype.characterClass = function () {
        var start = this.index;
        ++this.index;
        var negated = this.peek() === '^';
        if (negated)
            ++this.index;
        var empty = this.peek() === ']';
        while (this.index < this.source.length && this.peek() !== ']') {
            if (this.peek() === '\\')
                this.escape(true);
            else
                ++this.index;
        }
        this.expect(']');
        return { kind: empty && !negated ? 'never' : 'char', text: this.source.slice(start, this.index) };
    };

    // ---- Reading an escape whole --------------------------------------------

    // An escape, read to its end, so that a quantifier after it applies to
    // all of it. Outside a class, \b and \B are assertions and term() takes
    // them; inside one, \b is a backspace. Without the u flag, escapes that
    // are not well formed stand for the characters they are made of (Annex B
    // of ECMAScript): \x4 is x and 4, \c1 a backslash, c and 1.
    Parser.prototype.escape = function (inClass) {
        var start = this.index;
        var c = this.peek(1);
        this.index += 2;
        if (c === '')
            throw new Unsupported('trailing backslash');
        if (c >= '0' && c <= '9')
            return this.decimalEscape(start, inClass);
        switch (c) {
        case 'x':
            return this.hexEscape(start, inClass);
        case 'u':
            return this.unicodeEscape(start, inClass);
        case 'c':
            return this.controlEscape(start, inClass);
        case 'k':
            return this.namedReference(start, inClass);
        case 'p':
        case 'P':
            return this.unicode ? this.propertyEscape(start) : this.identityEscape(start, c, inClass);
        case 'd': case 'D': case 'w': case 'W': case 's': case 'S':
        case 'f': case 'n': case 'r': case 't': case 'v':
            return this.asWritten(start);
        case 'b':
            // A backspace: outside a class term() has taken \b as an assertion.
            return this.asWritten(start);
        default:
            return this.identityEscape(start, c, inClass);
        }
    };

    // An escape whose meaning does not hang on what stands around it.
    Parser.prototype.asWritten = function (start) {
        return { kind: 'char', text: this.source.slice(start, this.index) };
    };

    Parser.prototype.backreference = function (text) {
        return { kind: 'backref', text: text, afterCaptureInLook: this.capturedInLook };
    };

    // \1 and up refer to a group when the pattern has that many, outside a
    // class. Otherwise \0 is the null character and, without the u flag,
    // the digits are a legacy octal escape of up to three digits below \400
    // (\400 is \40 then 0) or, for 8 and 9, the digit itself.
    Parser.prototype.decimalEscape = function (start, inClass) {
        var digits = /^\d+/.exec(this.source.slice(start + 1))[0];
        if (!inClass && digits.charAt(0) !== '0' && Number(digits) <= this.groupCount) {
            this.index = start + 1 + digits.length;
            // In a group of its own, so that no digit after it joins the number.
            return this.backreference('(?:\\' + digits + ')');
        }
        if (this.unicode) {
            if (digits !== '0')
                throw new Unsupported('decimal escape \\' + digits);
            return { kind: 'char', text: '\\x00' };
        }
        var octal = /^(?:[0-3][0-7]{0,2}|[4-7][0-7]?)/.exec(digits);
        if (!octal)
            return { kind: 'char', text: digits.charAt(0) };
        this.index = start + 1 + octal[0].length;
        return { kind: 'char', text: hexEscapeOf(parseInt(octal[0], 8)) };
    };

    // \xHH; without the u flag, \x without two hex digits is the letter x.
    Parser.prototype.hexEscape = function (start, inClass) {
        if (!/^[0-9A-Fa-f]{2}/.test(this.rest()))
            return this.identityEscape(start, 'x', inClass);
        this.index += 2;
        return this.asWritten(start);
    };

    // \uHHHH; with the u flag also \u{H...} and a surrogate pair written as
    // two \u escapes, which is one character. Without the u flag, \u without
    // four hex digits is the letter u (and \u{2} is u twice).
    Parser.prototype.unicodeEscape = function (start, inClass) {
        var unit = /^[0-9A-Fa-f]{4}/.exec(this.rest());
        var braced = /^\{([0-9A-Fa-f]+)\}/.exec(this.rest());
        var code;
        if (this.unicode && braced) {
            code = parseInt(braced[1], 16);
            if (code > 0x10ffff)
                throw new Unsupported('code point out of range');
            this.index += braced[0].length;
        } else if (unit) {
            code = parseInt(unit[0], 16);
            this.index += 4;
            if (this.unicode && isLeadSurrogate(code) && /^\\u[Dd][C-Fc-f][0-9A-Fa-f]{2}/.test(this.rest())) {
                this.index += 6;
                return this.asWritten(start);
            }
        } else {
            return this.identityEscape(start, 'u', inClass);
        }
        if (this.unicode && (isLeadSurrogate(code) || isTrailSurrogate(code)))
            return this.loneSurrogate(this.source.slice(start, this.index));
        return this.asWritten(start);
    };

    // \cA to \cZ in either case; in a class without the u flag also \c0 to
    // \c9 and \c_. Without the u flag any other \c is a backslash, standing
    // for itself, followed by the letter c.
    Parser.prototype.controlEscape = function (start, inClass) {
        var letter = this.peek();
        if (/^[A-Za-z]$/.test(letter) || (inClass && !this.unicode && /^[0-9_]$/.test(letter))) {
            ++this.index;
            return this.asWritten(start);
        }
        if (this.unicode)
            throw new Unsupported('control escape');
        this.index = start + 1;
        return { kind: 'char', text: '\\\\' };
    };

    // \k<name> refers to a named group. Without the u flag, in a pattern
    // without named groups, \k is the letter k whatever follows it.
    Parser.prototype.namedReference = function (start, inClass) {
        if (!this.unicode && !this.hasNamedGroups)
            return this.identityEscape(start, 'k', inClass);
        var name = /^<[^>]+>/.exec(this.rest());
        if (!name || inClass)
            throw new Unsupported('named reference');
        this.index += name[0].length;
        return this.backreference(this.source.slice(start, this.index));
    };

    // \p{...} and \P{...} with the u flag: one character of a property.
    Parser.prototype.propertyEscape = function (start) {
        var braces = /^\{[^}]*\}/.exec(this.rest());
        if (!braces)
            throw new Unsupported('property escape');
        this.index += braces[0].length;
        return this.asWritten(start);
    };

    // A character escaped to stand for itself. With the u flag only the
    // syntax characters, the slash and, in a class, the dash may be. The
    // letters x and u and the digits 8 and 9 are written bare: escaped, they
    // would start a longer escape with what the rewrite puts after them.
    Parser.prototype.identityEscape = function (start, c, inClass) {
        if (this.unicode && '^$\\.*+?()[]{}|/'.indexOf(c) < 0 && !(inClass && c === '-'))
            throw new Unsupported('identity escape \\' + c);
        this.index = start + 2;
        return { kind: 'char', text: 'xu89'.indexOf(c) >= 0 ? c : this.source.slice(start, this.index) };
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
                // Every group before it took nothing, so it takes nothing
                // too, unless a lookahead captured without taking.
                if (node.afterCaptureInLook)
                    throw new Unsupported('backreference after a capture in a lookaround');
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
