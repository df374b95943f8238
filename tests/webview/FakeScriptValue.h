/*
 * Lets the bridge's conversion run without a script engine. A test creates nodes through a Graph,
 * links them with plain pointers and wraps the root in a FakeScriptValue; each step down to an
 * element or member then makes a new view on a node that already exists. The Graph must outlive
 * the views, since they own nothing. Nodes can still be linked after they are created, which is
 * how a value comes to contain itself.
 */
#pragma once
// Script values for the bridge's tests, built as a graph of nodes that a test owns (so that it can
// hold cycles); a FakeScriptValue views one node.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "webview/ScriptValue.h"

namespace webview::test {

// The type decides which of the other fields counts; the rest keep their defaults.
struct Node {
    enum class Type { Undefined, Null, Bool, Number, String, Array, Object, Function };
    Type type = Type::Undefined;
    bool boolean = false;
    double number = 0;
    std::string text;
    // Pointers without ownership, so a node may appear in several places or inside itself and is
    // still freed once.
    std::vector<const Node*> elements;                         // Array
    // A list of pairs keeps the order of insertion and allows the same key twice.
    std::vector<std::pair<std::string, const Node*>> members;  // Object, Function
};

// Owns the nodes of one test.
class Graph {
public:
    // Each node is allocated on its own, so the returned pointer stays valid while the list grows.
    Node* Add(Node node) {
        nodes_.push_back(std::make_unique<Node>(std::move(node)));
        return nodes_.back().get();
    }
    Node* Undefined() { return Add(Node{}); }
    Node* Null() { return Add(Of(Node::Type::Null)); }
    Node* Bool(bool b) {
        Node node = Of(Node::Type::Bool);
        node.boolean = b;
        return Add(std::move(node));
    }
    Node* Number(double n) {
        Node node = Of(Node::Type::Number);
        node.number = n;
        return Add(std::move(node));
    }
    Node* String(std::string s) {
        Node node = Of(Node::Type::String);
        node.text = std::move(s);
        return Add(std::move(node));
    }
    // The result is not const, so a test can add elements later, the array itself included.
    Node* Array(std::vector<const Node*> elements = {}) {
        Node node = Of(Node::Type::Array);
        node.elements = std::move(elements);
        return Add(std::move(node));
    }
    Node* Object(std::vector<std::pair<std::string, const Node*>> members = {}) {
        Node node = Of(Node::Type::Object);
        node.members = std::move(members);
        return Add(std::move(node));
    }
    Node* Function() { return Add(Of(Node::Type::Function)); }

private:
    static Node Of(Node::Type type) {
        Node node;
        node.type = type;
        return node;
    }
    std::vector<std::unique_ptr<Node>> nodes_;
};

class FakeScriptValue : public ScriptValue {
public:
    explicit FakeScriptValue(const Node* node) : node_(node) {}

    bool IsNull() const override { return node_->type == Node::Type::Null; }
    bool IsUndefined() const override { return node_->type == Node::Type::Undefined; }
    bool IsBool() const override { return node_->type == Node::Type::Bool; }
    bool IsNumber() const override { return node_->type == Node::Type::Number; }
    bool IsString() const override { return node_->type == Node::Type::String; }
    bool IsArray() const override { return node_->type == Node::Type::Array; }
    // Arrays and functions count as objects too, as in JavaScript, so code that treats arrays
    // differently must ask IsArray first.
    bool IsObject() const override {
        return IsArray() || node_->type == Node::Type::Object || node_->type == Node::Type::Function;
    }
    bool GetBoolValue() const override { return node_->boolean; }
    double GetDoubleValue() const override { return node_->number; }
    std::string GetStringValue() const override { return IsString() ? node_->text : std::string(); }
    int GetArrayLength() const override { return static_cast<int>(node_->elements.size()); }
    // An index past the end throws from at(). So does a negative one, which becomes a huge number
    // in the cast.
    std::unique_ptr<ScriptValue> GetValue(int index) const override {
        return std::make_unique<FakeScriptValue>(node_->elements.at(static_cast<size_t>(index)));
    }
    std::vector<std::string> GetKeys() const override {
        std::vector<std::string> keys;
        for (const auto& [key, value] : node_->members) {
            keys.push_back(key);
        }
        return keys;
    }
    // The first member with the key wins, and an unknown key gives null rather than an undefined
    // value.
    std::unique_ptr<ScriptValue> GetValue(const std::string& key) const override {
        for (const auto& [name, value] : node_->members) {
            if (name == key) {
                return std::make_unique<FakeScriptValue>(value);
            }
        }
        return nullptr;
    }
    // Views are created anew at each step, so their own addresses say nothing. The node's address
    // is the same for every view on it, which lets a cycle be recognised.
    const void* Identity() const override { return IsObject() ? node_ : nullptr; }

private:
    const Node* node_;
};

}  // namespace webview::test
