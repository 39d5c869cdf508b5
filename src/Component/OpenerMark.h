#pragma once

class QAbstractButton;

namespace Links {

// The dynamic property (true) of a button that opens a page: what walks every screen follows.
inline constexpr char OpensPage[] = "opensPage";

// Marks `button` as opening a page. bind() (Component/PageLink.h) marks its buttons; a button
// that pushes a page its own way marks itself.
void markOpener(QAbstractButton *button);

} // namespace Links
