// MPxContextCommand: the base of context commands; the host runs creation, edit and query.
#include <maya/MPxContextCommand.h>

#include <string>
#include <vector>

#include "view/ContextState.h"

// Keeps a context command's syntax, parser and result in state_, and gives subclasses default
// hooks that report success without doing anything. The setResult overloads convert API values to
// the host's script value, and each call replaces the previous result.
MPxContextCommand::MPxContextCommand()
    : state_(std::make_unique<host::view::ContextCommandState>()) {}

MPxContextCommand::~MPxContextCommand() = default;

MStatus MPxContextCommand::doEditFlags() { return MS::kSuccess; }
MStatus MPxContextCommand::doQueryFlags() { return MS::kSuccess; }
// The base makes no context, so a subclass has to override this to supply one.
MPxContext* MPxContextCommand::makeObj() { return nullptr; }
MStatus MPxContextCommand::appendSyntax() { return MS::kSuccess; }

MSyntax& MPxContextCommand::syntax() { return state_->syntax; }

MArgParser MPxContextCommand::parser() { return state_->parser; }

MStatus MPxContextCommand::setResult(bool result) {
  // A boolean is stored as the integer 1 or 0.
  state_->result = host::mel::Value(result ? 1 : 0);
  return MS::kSuccess;
}

MStatus MPxContextCommand::setResult(int result) {
  state_->result = host::mel::Value(result);
  return MS::kSuccess;
}

MStatus MPxContextCommand::setResult(double result) {
  state_->result = host::mel::Value(result);
  return MS::kSuccess;
}

MStatus MPxContextCommand::setResult(const MString& result) {
  state_->result = host::mel::Value(std::string(result.asChar()));
  return MS::kSuccess;
}

// Without this overload a string literal would pick setResult(bool), because pointer to bool is a
// standard conversion and ranks above building an MString.
MStatus MPxContextCommand::setResult(const char* result) { return setResult(MString(result)); }

MStatus MPxContextCommand::setResult(const MIntArray& result) {
  std::vector<int> values;
  // Elements are copied one by one into a standard vector that is then moved into the value; an
  // empty array gives an empty array result. The double and string versions follow the same steps.
  for (unsigned int i = 0; i < result.length(); ++i) values.push_back(result[i]);
  state_->result = host::mel::Value(std::move(values));
  return MS::kSuccess;
}

MStatus MPxContextCommand::setResult(const MDoubleArray& result) {
  std::vector<double> values;
  for (unsigned int i = 0; i < result.length(); ++i) values.push_back(result[i]);
  state_->result = host::mel::Value(std::move(values));
  return MS::kSuccess;
}

MStatus MPxContextCommand::setResult(const MStringArray& result) {
  std::vector<std::string> values;
  for (unsigned int i = 0; i < result.length(); ++i) values.push_back(result[i].asChar());
  state_->result = host::mel::Value(std::move(values));
  return MS::kSuccess;
}
