// Runs after Prism and its language components. Adds the Objective-C and
// Objective-C++ refinements the editor wants, and installs aeTokens(), which
// flattens Prism's token tree into [start, length, kind] spans over the text.
(function () {
    var languages = Prism.languages;

    var objcKeywords = /(?:@interface|@implementation|@property|@protocol|@end|@class|@public|@protected|@private|@package|@try|@catch|@finally|@throw|@synthesize|@dynamic|@selector|@autoreleasepool|@import|@available|@encode|@defs|@optional|@required|@synchronized)\b|\b(?:YES|NO|nil|Nil|self|super|id|instancetype|BOOL)\b/;
    var appleType = /\b(?:NS|UI|CA|CG|CF|AV|WK|MTL|CL|MK)[A-Z][A-Za-z0-9_]*\b/;

    languages.objectivec.keyword = [objcKeywords, languages.c.keyword];
    languages.insertBefore('objectivec', 'keyword', { 'apple-type': appleType });

    languages.objectivecpp = languages.extend('cpp', {
        'string': [
            { pattern: /@"(?:\\[\s\S]|[^"\\\r\n])*"/, greedy: true },
            languages.cpp.string
        ],
        'keyword': [objcKeywords, languages.cpp.keyword]
    });
    languages.insertBefore('objectivecpp', 'keyword', { 'apple-type': appleType });

    var kinds = {
        'comment': 'comment', 'prolog': 'comment', 'doctype': 'comment',
        'cdata': 'string', 'string': 'string', 'char': 'string',
        'regex': 'string', 'template-string': 'string', 'attr-value': 'string',
        'url': 'string', 'keyword': 'keyword', 'boolean': 'keyword',
        'constant': 'keyword', 'important': 'keyword', 'number': 'number',
        'tag': 'markup', 'attr-name': 'markup', 'entity': 'markup',
        'selector': 'markup', 'property': 'markup', 'directive': 'markup',
        'annotation': 'markup', 'decorator': 'markup', 'bold': 'markup',
        'italic': 'markup', 'title': 'markup', 'function': 'function',
        'function-name': 'function', 'class-name': 'type', 'builtin': 'type',
        'apple-type': 'type', 'namespace': 'type', 'operator': 'operator',
        'punctuation': 'operator', 'variable': 'variable', 'symbol': 'variable'
    };
    var hasOwn = Object.prototype.hasOwnProperty;

    function kindOf(name) {
        return typeof name === 'string' && hasOwn.call(kinds, name) ? kinds[name] : undefined;
    }

    function tokenKind(token) {
        var kind = kindOf(token.type);
        if (kind)
            return kind;
        var aliases = [].concat(token.alias || []);
        for (var i = 0; i < aliases.length; ++i) {
            kind = kindOf(aliases[i]);
            if (kind)
                return kind;
        }
        return undefined;
    }

    function grammarFor(id, name) {
        if (id === 'objectivecpp')
            return languages.objectivecpp;
        if (typeof name !== 'string' || !hasOwn.call(languages, name))
            return undefined;
        var grammar = languages[name];
        return grammar && typeof grammar === 'object' ? grammar : undefined;
    }

    // The script engine keeps a piece cut from a string as a view into that
    // string, and a regular expression run on a view first copies all of it.
    // Prism cuts the text it has not matched yet into ever shorter views, runs
    // its patterns on them and keeps the small pieces it cuts off until the
    // end, each of which keeps a copy of the rest of the text alive: memory
    // grows with the square of the text's length, gigabytes for half a
    // million characters of dense code. While Prism runs on a long text, every
    // piece it cuts or matches from a long string is made a string of its own
    // at once, so the copies can be collected. Short texts are left alone:
    // their growth stays within a few hundred megabytes, and the copying makes
    // Prism take half as long again or more.
    var copyingFromTextLength = 100000;
    var copyingFromSourceLength = 2048;

    function withPiecesOfTheirOwn(work) {
        var slice = String.prototype.slice;
        var exec = RegExp.prototype.exec;
        var copying = /(?:)/;
        function ownCopy(text) {
            exec.call(copying, text);
            return text;
        }
        String.prototype.slice = function (start, end) {
            var piece = slice.call(this, start, end);
            return this.length > copyingFromSourceLength ? ownCopy(piece) : piece;
        };
        RegExp.prototype.exec = function (text) {
            var match = exec.call(this, text);
            if (match && text.length > copyingFromSourceLength)
                match[0] = ownCopy(match[0]);
            return match;
        };
        try {
            return work();
        } finally {
            String.prototype.slice = slice;
            RegExp.prototype.exec = exec;
        }
    }

    globalThis.aeTokens = function (id, grammar, source) {
        var spans = [];
        var selected = grammarFor(id, grammar);
        if (!selected)
            return spans;

        var position = 0;

        function emit(length, kind) {
            if (length > 0 && kind) {
                var last = spans[spans.length - 1];
                if (last && last[2] === kind && last[0] + last[1] === position)
                    last[1] += length;
                else
                    spans.push([position, length, kind]);
            }
            position += length;
        }

        function visit(item, inherited) {
            if (typeof item === 'string') {
                emit(item.length, inherited);
            } else if (Array.isArray(item)) {
                for (var i = 0; i < item.length; ++i)
                    visit(item[i], inherited);
            } else if (item) {
                visit(item.content, tokenKind(item) || inherited);
            }
        }

        var text = String(source);
        function tokenize() {
            return Prism.tokenize(text, selected);
        }
        visit(text.length >= copyingFromTextLength ? withPiecesOfTheirOwn(tokenize) : tokenize(), undefined);
        return spans;
    };
}());
