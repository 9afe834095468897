// Measures its pages and hands them over as the register does: each page's text,
// the fill line that brings the footer to the bottom and the footer, which shows
// the page count in a cell aligned as `countAlign` says. The test sets
// `pageCount` and `pageText`.
var head = '<html><head><title>Strony</title></head><body>';
var end = '</body></html>';
doc.pages.setFrame(head, end);

function footer(page, margin) {
    return '<p style="margin-top:' + margin + 'px; -qt-user-state:2;">&nbsp;</p>' +
        '<table width="100%" cellpadding="0" cellspacing="0"><tr><td>Stopka</td>' +
        '<td align="' + countAlign + '">Strona&nbsp;' + page + '&nbsp;z&nbsp;[[PAGES]]</td></tr></table>';
}

for (var page = 1; page <= pageCount; ++page) {
    var content = '<p>' + pageText + ' ' + page + '</p>';
    var measured = head + '<div>' + content + footer(page, 5) + '</div>' + end;
    doc.setHtml(measured);
    var margin = Math.max(0, doc.getPageHeight() - doc.getDocHeight() - 20);
    doc.pages.addMeasuredPage('<div>' + content + footer(page, margin) + '</div>', measured, margin);
}
doc.pages.finish();
