// The name tables and logical words of the text module dv_grid_.
#include "dv_grid/texts.h"

#include <cstring>
#include <initializer_list>

#include "qk/cp1250.h"

namespace dv_grid_ {

namespace {

TPeriod MakePeriod(std::initializer_list<const char*> names) {
  TPeriod p{};
  std::uint32_t i = 0;
  for (const char* n : names) std::strncpy(p.Names[i++], n, sizeof p.Names[0] - 1);
  return p;
}

std::uint32_t initCount = 0;

}  // namespace

const TPeriod _FillDay = MakePeriod({"Pondělí"_cz, "Úterý"_cz, "Středa"_cz, "Čtvrtek"_cz, "Pátek"_cz,
                                     "Sobota"_cz, "Neděle"_cz});
const TPeriod _FillDay2 = MakePeriod({"Po"_cz, "Út"_cz, "St"_cz, "Čt"_cz, "Pá"_cz, "So"_cz, "Ne"_cz});
const TPeriod _FillMonth =
    MakePeriod({"Leden"_cz, "Únor"_cz, "Březen"_cz, "Duben"_cz, "Květen"_cz, "Červen"_cz, "Červenec"_cz,
                "Srpen"_cz, "Září"_cz, "Říjen"_cz, "Listopad"_cz, "Prosinec"_cz});
const TPeriod _Months = MakePeriod({"LEDEN", "UNOR", "BREZEN", "DUBEN", "KVETEN", "CERVEN", "CERVENEC", "SRPEN",
                                    "ZARI", "RIJEN", "LISTOPAD", "PROSINEC"});

const char CTLogical[kLogicalFormats][81] = {"TRUE", "ANO", "A", "1"};
const char CFLogical[kLogicalFormats][81] = {"FALSE", "NE", "N", "0"};

void Init_() { ++initCount; }

}  // namespace dv_grid_
