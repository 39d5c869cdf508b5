#include "ListItem/InstituteBranchCourseList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<InstituteBranchCourseList> instituteBranchCourseListFields[] = {
    JsonFields::defaulted<&InstituteBranchCourseList::instituteBranchCourseId>("instituteBranchCourseId"),
    JsonFields::defaulted<&InstituteBranchCourseList::employeeId>("employeeId"),
    JsonFields::defaulted<&InstituteBranchCourseList::instituteBranchId>("instituteBranchId"),
    JsonFields::defaulted<&InstituteBranchCourseList::title>("title"),
    JsonFields::defaulted<&InstituteBranchCourseList::description>("description"),
    JsonFields::defaulted<&InstituteBranchCourseList::priceTotal>("priceTotal"),
    JsonFields::required<&InstituteBranchCourseList::createDate>("createDate"),
    JsonFields::required<&InstituteBranchCourseList::updateDate>("updateDate"),
    JsonFields::defaulted<&InstituteBranchCourseList::employee>("employee"),
    JsonFields::defaulted<&InstituteBranchCourseList::instituteBranch>("instituteBranch"),
    JsonFields::defaulted<&InstituteBranchCourseList::instituteBranchCourseFiles>("instituteBranchCourseFiles"),
};
} // namespace

JSON_RECORD_TABLE(InstituteBranchCourseList, instituteBranchCourseListFields);
