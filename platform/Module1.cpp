#include "platform/Module1.h"

#include <QWidget>

namespace Module1 {

void SetTopmost(QWidget *form, bool flag)
{
    // The stay-on-top hint is set once when the window is made (changing
    // window flags later re-creates the window); here it only comes forward.
    if (flag && form)
        form->raise();
}

} // namespace Module1
