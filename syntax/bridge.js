// Runs after Prism, its language components and our tokenizer. Adds the
// Objective-C and Objective-C++ refinements the editor wants, and installs
// aeTokens(), which flattens Prism's token tree into [start, length, kind]
// spans over the text.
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

        // tokenizeText (tokenizer.js) gives what Prism.tokenize gives, at a
        // cost that grows with the text rather than with its square here.
        visit(tokenizeText(String(source), selected), undefined);
        return spans;
    };
}());
