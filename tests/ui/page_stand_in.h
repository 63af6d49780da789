// A page that only writes down what it is asked to do, standing in for the
// pages a test does not build: "select ID A,B" and "param ID PARAM".
#pragma once
#include <string>
#include <vector>

#include "app/ui/page_manager.h"

inline page_desc logging_stand_in(page_id id, std::vector<std::string>& log)
{
    page_desc d;
    d.id = id;
    d.name = "page" + std::to_string(id);
    d.select = [&log](page_object* p, int a, int b) {
        log.push_back("select " + std::to_string(p->id()) + " " + std::to_string(a) + "," + std::to_string(b));
    };
    d.param_changed = [&log](page_object* p, uint16_t param, uint16_t, bool) {
        log.push_back("param " + std::to_string(p->id()) + " " + std::to_string(param));
    };
    return d;
}
