#pragma once
// The numbered SQL migrations, compiled in from migrations/<dialect>/NNNN_name.sql.

#include <string>
#include <vector>

namespace backend {

struct MigrationFile {
    std::string dialect;
    std::string name;
    std::string sql;
};

const std::vector<MigrationFile>& MigrationFiles();

}  // namespace backend
