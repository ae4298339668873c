// The button cooldown on the maker's clock.
#include "timers/time_cash_out_mnager.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "timers/time_manger.h"

NetworkTimeSource* TimeCashOutMnager::Source() const {
    return TimeManger::sharedInstance;
}
