#pragma once
// A vertical list of rows in sections, built on the collection view: rows of rowHeight (or the
// delegate's height per row) as wide as the view, shown through reusable cells with a title, a
// detail text and an image.

#include "ui/CollectionView.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

#include <memory>
#include <optional>

namespace ui {

class TableView;

class TableViewCell : public CollectionViewCell {
public:
    explicit TableViewCell(const Rect& frame = {});
    std::string className() const override { return "TableViewCell"; }
    Label& textLabel() { return *textLabel_; }
    Label& detailTextLabel() { return *detailTextLabel_; }
    ImageView& imageView() { return *imageView_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
};

// Index paths of a table name rows: item is the row.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void didSelectRow(TableView&, IndexPath) {}
    virtual std::optional<double> heightForRow(TableView&, IndexPath) { return std::nullopt; }
};

class TableView : public CollectionView {
public:
    explicit TableView(const Rect& frame = {});
    std::string className() const override { return "TableView"; }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    void setTableDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    void setTableDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDataSource> tableDataSource() const { return tableSource_.lock(); }
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

    // A kept cell or a new one of the registered kind; a TableViewCell when nothing is registered.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, IndexPath indexPath);
    std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath) const;
    int numberOfRows(int section) { return numberOfItems(section); }

private:
    struct Adapter;
    double rowHeight_ = 44;
    std::weak_ptr<TableViewDataSource> tableSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    std::shared_ptr<Adapter> adapter_;
};

} // namespace ui
